// Pictures of every tab of the main window's editors after a device of each
// layout was read, in German and English, for a person to look at. Written
// only when KAL_SCREENSHOTS names a folder:
//   KAL_SCREENSHOTS=/tmp/shots ctest -R device_reading_screenshots

#include "ReadingFixture.h"

#include <QDir>
#include <QPixmap>

using namespace readingtest;

namespace {

class ReadingScreenshots : public ReadingFixture
{
};

TEST_F(ReadingScreenshots, EveryTabOfEveryLayout)
{
    const QString folder = qEnvironmentVariable("KAL_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KAL_SCREENSHOTS names no folder";
    ASSERT_TRUE(QDir().mkpath(folder));
    window.resize(820, 640);
    window.show();
    windowShown = true;
    for (const QString &language : {QStringLiteral("german"), QStringLiteral("english")}) {
        texts::LoadLanguageTextsAs(language, texts::kFormMain, texts, &windowTexts);
        for (const QString &programId : {kFourSwitch, kTwoSwitch, kVav, kFixedTypesTwoSwitch}) {
            open(programId);
            for (int tab = 0; tab < form.tabData.tabs(); ++tab) {
                form.tabData.setTab(tab);
                const QString file =
                    QStringLiteral("%1/%2-%3-tab%4.png").arg(folder, language, programId).arg(tab, 2, 10, QLatin1Char('0'));
                EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
            }
        }
    }
}

} // namespace
