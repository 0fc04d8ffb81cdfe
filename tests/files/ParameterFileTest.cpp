// Saving and loading parameter files against devices of every layout, with
// the main window's editors and change marking wired as the window wires them.

#include "ShownDeviceFixture.h"

#include "catalogue/QtPrinters.h"
#include "files/ParameterFile.h"
#include "files/ParameterLayout.h"
#include "files/ParameterRecords.h"
#include "platform/ui/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace readingtest;
using files::ParameterValue;
using files::RecordType;

namespace {

// Index into texts.MsgText of the message that the log row carries when the type of a bound input
// is skipped. The test of bound inputs near the end compares against it.
constexpr int kMsgBound = 50;

// Joins the fixture's shown device and form with scripted file dialogs. A test queues the dialog's
// answer, runs the real save or load, then looks at the file, the boxes, the messages and the
// recorded dialog requests.
class ParameterFiles : public filestest::ShownDeviceFixture
{
protected:
    // Gives a name inside the fixture's folder without creating anything, so it also serves for
    // files that must not exist.
    QString path(const QString &name) const { return folder.filePath(name); }

    // The answer has to be queued before the call, because SaveParameterFile asks the dialog while
    // it runs. The name it was given is then kept in state.ParameterFileName.
    void save(const QString &file)
    {
        dialogs.answer(file);
        files::SaveParameterFile(files);
    }
    void load(const QString &file)
    {
        dialogs.answer(file);
        files::LoadParameterFile(files);
    }

    // A file that cannot be opened gives the same empty result as an empty file. A test that must
    // tell the two apart asks QFile::exists.
    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The ASSERT leaves this helper alone, not the calling test. The file is closed when f goes
    // out of scope, so the bytes are on disk before a following load opens it.
    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Drops the reason why parsing stopped. Tests to which that matters call ParseRecords
    // themselves and look at How.
    static QVector<ParameterValue> recordsOf(const QString &file)
    {
        return files::ParseRecords(contents(file)).Values;
    }
    // The result of EncodeRecords is dereferenced unchecked, so every text passed here must fit a
    // record, which holds at most 65535 bytes.
    static void writeRecords(const QString &file, const QVector<ParameterValue> &values)
    {
        write(file, *files::EncodeRecords(values));
    }

    // The record that holds row r (its first element for a group row).
    static int recordOfRow(int row) { return files::RecordCount(row); }
    // Builds a text record with both numeric members zero. It serves as input for changed files
    // and as the expected side of whole-record comparisons.
    static ParameterValue text(const QString &t) { return ParameterValue{RecordType::Text, t, 0, 0}; }

    // Every row, element and set-point box text: what a refused load must leave alone.
    QStringList boxTexts() const
    {
        // The row boxes come first, then the element boxes, in array order, so two snapshots can
        // be compared with one ==.
        QStringList shown;
        for (const ctl::ControlArray<ctl::TextBox> *array : {&form.txtNci, &form.txtNcielement})
            for (const ctl::TextBox &box : *array)
                shown << box.text();
        return shown;
    }

    // A change mark is nothing but the red text colour of the box.
    bool marked(ctl::TextBox &box) const { return box.foreColor() == ctl::colors::Red; }

    ui::ScriptedFileDialogs dialogs;
    // Outlives a single save or load: the file name that one dialog delivered is what the next
    // dialog proposes.
    files::FilesState state;
    // Must stay below dialogs and state, since members are initialised in the order of declaration
    // and this one is built from both. Its name equals the namespace's, yet
    // files::SaveParameterFile(files) works because a name before :: is looked up as a namespace
    // or type.
    files::ParameterFileContext files{context, dialogs, state};
};

// ---- saving ----

struct LayoutCase
{
    // Becomes the suffix of the test's name, so it may hold letters, digits and underscores.
    const char *name;
    QString programId;
    int rows;
    // Larger than rows because a group row takes one record per element. In all three layouts the
    // surplus is 8, as in 52 rows and 60 records.
    int records;
};

// Adds the layout as a parameter to the fixture. Each layout runs as a test of its own with a
// fresh fixture.
class SavedFiles : public ParameterFiles, public ::testing::WithParamInterface<LayoutCase>
{
};

// Checks one save from the dialog request down to the records on disk. The row count is asserted
// first, so that a device with another layout fails there and not at a shifted record.
TEST_P(SavedFiles, HoldTheRecordSequenceOfTheModel)
{
    const LayoutCase &c = GetParam();
    openShown(c.programId);
    ASSERT_EQ(catalogue.Tables.NciCount, c.rows);
    const QString file = path(QStringLiteral("device.par"));
    save(file);

    // An ASSERT, because the following lines index the first entry.
    ASSERT_EQ(dialogs.shown().size(), 1);
    const ui::FileDialogRequest &request = dialogs.shown()[0].request;
    EXPECT_EQ(dialogs.shown()[0].kind, ui::ScriptedFileDialogs::Kind::Save);
    EXPECT_EQ(request.title, QStringLiteral("Parameter(nci) speichern"));
    EXPECT_EQ(request.filter, QStringLiteral("Parameter (*.par)"));
    EXPECT_TRUE(request.defaultSuffix.isEmpty());
    // Both sides are cleaned, so a doubled or trailing slash in the configured path makes no
    // difference.
    EXPECT_EQ(QDir::cleanPath(request.startFolder),
              QDir::cleanPath(catalogue.Settings.LonWorksPath + QStringLiteral("/PlugIns/Kalvorine/RMU48DSP")));
    EXPECT_TRUE(QFileInfo(request.startFolder).isDir());
    EXPECT_TRUE(boxes.shown().isEmpty());

    const files::ParsedRecords parsed = files::ParseRecords(contents(file));
    // Parsing must end exactly at the end of the file: no bytes follow the last record and none is
    // cut off.
    EXPECT_EQ(parsed.How, files::ParsedRecords::Stop::EndOfFile);
    ASSERT_EQ(parsed.Values.size(), c.records);
    // Row 34 is never read from the device: its record is the empty one.
    EXPECT_EQ(parsed.Values[recordOfRow(34)].Type, RecordType::Empty);
    EXPECT_EQ(parsed.Values[recordOfRow(8)], text(catalogue.Tables.NciTable[8].CpValue));
}

INSTANTIATE_TEST_SUITE_P(Layouts, SavedFiles,
                         ::testing::Values(LayoutCase{"four_switch", kFourSwitch, 52, 60},
                                           LayoutCase{"two_switch", kTwoSwitch, 53, 61},
                                           LayoutCase{"vav", kVav, 61, 69}),
                         [](const ::testing::TestParamInfo<LayoutCase> &p) { return std::string(p.param.name); });

// Three sources disagree here. The device holds "Ruhe" where "Normal" was read, the table holds
// "5" for row 8, and row 8's box holds "9". The file must take the element from the device and row
// 8 from the table, and ignore the box.
TEST_F(ParameterFiles, SaveTakesElementsFromTheDeviceAndPlainRowsAsLastReadNotAsEdited)
{
    openShown(kFourSwitch);
    const auto device = devices.at(kFourSwitch);
    // The device changed after it was read; the user edited a box without applying it.
    propertyOf(device, catalogue.Tables.NciTable[1].CpPath)->setElementValue(1, QStringLiteral("Ruhe"));
    form.txtNci(8).setText(QStringLiteral("9"));
    ASSERT_TRUE(marked(form.txtNci(8)));

    const QString file = path(QStringLiteral("now.par"));
    save(file);
    const QVector<ParameterValue> records = recordsOf(file);
    // The record after the first one of row 1 is element 1 of that group, the one changed on the
    // device above.
    EXPECT_EQ(records[recordOfRow(1) + 1], text(QStringLiteral("Ruhe")));
    EXPECT_EQ(records[recordOfRow(8)], text(QStringLiteral("5")));
    // Saving marks nothing and changes no box.
    EXPECT_EQ(form.txtNcielement(1).text(), QStringLiteral("Normal"));
}

TEST_F(ParameterFiles, SavingReplacesTheWholeFileAndBothDialogsProposeIt)
{
    openShown(kFourSwitch);
    const QString file = path(QStringLiteral("old.par"));
    // Filler that parses as no record. Wherever the new file is shorter, any of it left behind
    // would keep the parse from ending at EndOfFile.
    write(file, QByteArray(5000, 'x'));
    save(file);
    const QByteArray saved = contents(file);
    EXPECT_EQ(files::ParseRecords(saved).How, files::ParsedRecords::Stop::EndOfFile);
    EXPECT_EQ(files::ParseRecords(saved).Values.size(), 60);
    EXPECT_EQ(state.ParameterFileName, file);

    // Cancelling lets the open dialog's request be inspected without anything being loaded. It is
    // entry 1, after the save dialog at entry 0.
    dialogs.cancel();
    files::LoadParameterFile(files);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[1].kind, ui::ScriptedFileDialogs::Kind::Open);
    // startFolder carries the full file name here and not just its folder, which is how the dialog
    // comes to propose the file.
    EXPECT_EQ(dialogs.shown()[1].request.startFolder, file);
    EXPECT_EQ(dialogs.shown()[1].request.title, texts.MsgText[26]);
}

TEST_F(ParameterFiles, ASaveThatCannotReadTheDeviceLeavesTheFileAsItWas)
{
    openShown(kFourSwitch);
    const QString file = path(QStringLiteral("keep.par"));
    write(file, QByteArray("earlier contents"));
    // The failure is injected into the reading of element values, the part of a save that goes to
    // the device. Plain rows come from the table and would not trigger it.
    server->instrumentation().failCall(QStringLiteral("ConfigProperty.ElementValue.get"), 3, 30599,
                                       QStringLiteral("Device not responding"));
    save(file);
    // The old contents survive only if the device is read before the old file is replaced. Opening
    // the target for writing first would have emptied it by the time the read fails.
    EXPECT_EQ(contents(file), QByteArray("earlier contents"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Device not responding")));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("UCPTstring3")));
}

TEST_F(ParameterFiles, ASaveThatCannotWriteSaysSo)
{
    openShown(kFourSwitch);
    // The folder in this path does not exist, so the file cannot be created although the device
    // was read without trouble.
    const QString file = path(QStringLiteral("no such folder/device.par"));
    save(file);
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::Critical);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QDir::toNativeSeparators(file)));
}

TEST_F(ParameterFiles, CancelledDialogsDoNothingAndWithoutADeviceNoDialogOpens)
{
    files::SaveParameterFile(files);
    files::LoadParameterFile(files);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // One message for each of the two calls. Both must give up before asking for a file, as no
    // device is open yet.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Gerät")));
    // Queues two cancellations, one for the save and one for the load below.
    dialogs.cancel().cancel();

    openShown(kFourSwitch);
    const QStringList before = boxTexts();
    files::SaveParameterFile(files);
    files::LoadParameterFile(files);
    // Both entries come from this second half, since the calls without a device opened no dialog.
    EXPECT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(boxTexts(), before);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

// ---- loading ----

TEST_F(ParameterFiles, LoadingPutsTheValuesIntoTheBoxesAndMarksWhatDiffers)
{
    // The comma is needed for the set points: the file holds 21.50 and the box must show 21,50.
    setDecimalSign(QStringLiteral(","));
    openShown(kFourSwitch);
    const auto device = devices.at(kFourSwitch);
    const QString file = path(QStringLiteral("edited.par"));
    save(file);
    QVector<ParameterValue> records = recordsOf(file);
    records[recordOfRow(8)] = text(QStringLiteral("7"));
    records[recordOfRow(1) + 1] = text(QStringLiteral("Ruhe"));
    // Six set points in one text. The comma separates them, so they keep the point inside the
    // numbers. The load spreads them over the boxes from 70 on, 21.50 to box 70 and 26.00 to box
    // 71, while row 35's own box keeps the text unchanged.
    records[recordOfRow(35)] = text(QStringLiteral("21.50,26.00,28.00,21.00,19.00,16.00"));
    records[recordOfRow(36)] = text(QStringLiteral("1"));
    writeRecords(file, records);
    // Apply has to be off beforehand, or its being enabled after the load would prove nothing.
    ASSERT_FALSE(form.cmdApply.enabled());

    load(file);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(form.txtNci(8).text(), QStringLiteral("7"));
    EXPECT_TRUE(marked(form.txtNci(8)));
    EXPECT_EQ(form.txtNcielement(1).text(), QStringLiteral("Ruhe"));
    EXPECT_EQ(form.txtNci(70).text(), QStringLiteral("21,50"));
    EXPECT_EQ(form.txtNci(71).text(), QStringLiteral("26,00"));
    EXPECT_EQ(form.txtNci(35).text(), QStringLiteral("21.50,26.00,28.00,21.00,19.00,16.00"));
    EXPECT_TRUE(marked(form.txtNci(35)));
    // Row 36 is shown as a list: the text "1" selects its first entry, index 0.
    EXPECT_EQ(form.cmb_nci(36).listIndex(), 0);
    // Unchanged values stay unmarked.
    EXPECT_EQ(form.txtNci(9).text(), QStringLiteral("10"));
    EXPECT_FALSE(marked(form.txtNci(9)));
    // A group row's box carries its first element, so that Apply sends the row.
    EXPECT_EQ(form.txtNci(1).text(), QStringLiteral("Alarm"));
    EXPECT_TRUE(form.cmdApply.enabled());
    EXPECT_TRUE(form.cmdCancel.enabled());

    // Nothing went to the device or into the tables.
    EXPECT_EQ(propertyOf(device, catalogue.Tables.NciTable[8].CpPath)->Value(), QStringLiteral("5"));
    EXPECT_EQ(catalogue.Tables.NciTable[8].CpValue, QStringLiteral("5"));
    // Still the old element value, although the file held "Ruhe" and the element box now shows it.
    EXPECT_EQ(propertyOf(device, catalogue.Tables.NciTable[1].CpPath)->ElementValue(1), QStringLiteral("Normal"));
}

// Guards against false change marks. Values that went from the table to the file and back must
// compare equal to what was read.
TEST_F(ParameterFiles, AFileOfTheDeviceItselfLoadsWithoutMarkingPlainRows)
{
    openShown(kTwoSwitch);
    const QString file = path(QStringLiteral("same.par"));
    save(file);
    load(file);
    EXPECT_TRUE(boxes.shown().isEmpty());
    for (int row = 7; row < catalogue.Tables.NciCount; ++row) {
        // Group rows and rows 25, 26 and 35 are left out, as are rows 0 to 6 by the start of the
        // loop. Nothing is promised here about their marks.
        if (files::GroupOfRow(row) || row == 25 || row == 26 || row == 35)
            continue;
        EXPECT_FALSE(marked(form.txtNci(row))) << row;
    }
}

// A file that does not fit the device changes nothing and says what is wrong.
struct RefusedCase
{
    const char *name;
    QString savedFrom;  // program ID whose file is taken, empty: the device's own
    QString loadedInto;
    // Turns the saved bytes into the bytes that get loaded. An empty function leaves the file as
    // saved, for cases where the mismatch lies in the device alone.
    std::function<QByteArray(const QByteArray &)> spoil;
    const char *says;   // part of the message (English)
};

class RefusedFiles : public ParameterFiles, public ::testing::WithParamInterface<RefusedCase>
{
};

// A refusal must come before the first box is touched. The test therefore compares all box texts
// before and after, and checks that Apply stays off, instead of looking at single rows.
TEST_P(RefusedFiles, ChangeNothing)
{
    const RefusedCase &c = GetParam();
    // The expected parts of the messages are English, so the language is set before the load makes
    // its message.
    texts.LanguageName = QStringLiteral("english");
    // Its name holds what a message template holds: the message quotes it whole.
    const QString file = path(QStringLiteral("refused %1 %2.par"));
    openShown(c.savedFrom.isEmpty() ? c.loadedInto : c.savedFrom);
    save(file);
    if (c.spoil)
        write(file, c.spoil(contents(file)));
    // Opened anew even when it is the same device, so the snapshot below shows the boxes of the
    // device that is loaded into.
    openShown(c.loadedInto);
    const QStringList before = boxTexts();

    load(file);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QString::fromLatin1(c.says))) << boxes.shown()[0].text.toStdString();
    // arg() puts the path in place of the template's %1 and does not look inside it again, so the
    // %1 and %2 of the file name stay as they are. A message that filled its places one after
    // another would garble them.
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("\"%1\" ").arg(QDir::toNativeSeparators(file))))
        << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Nothing was loaded")));
    EXPECT_EQ(boxTexts(), before);
    EXPECT_FALSE(form.cmdApply.enabled());
}

// The four-switch file holds 60 records, one short of the 61 that the two-switch layout has.
// Taking three bytes off the end cuts into a record. The bytes 09 00 put in front read as type
// code 9, low byte first, and stop the parse at once. The last case is plain XML text, which
// starts with "<?" where a type code belongs.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFiles,
    ::testing::Values(
        RefusedCase{"four_switch_file_into_vav", kFourSwitch, kVav, {}, "another model (four-switch model)"},
        RefusedCase{"four_switch_file_into_two_switch", kFourSwitch, kTwoSwitch, {}, "holds 60 values"},
        RefusedCase{"cut_short", QString(), kFourSwitch, [](const QByteArray &b) { return b.left(b.size() - 3); },
                    "incomplete or damaged"},
        RefusedCase{"empty", QString(), kFourSwitch, [](const QByteArray &) { return QByteArray(); },
                    "holds only 0 complete values"},
        RefusedCase{"unknown_type", QString(), kFourSwitch,
                    [](const QByteArray &b) { return QByteArray("\x09\x00", 2) + b; }, "unknown type code 9"},
        RefusedCase{"no_parameter_file", QString(), kFourSwitch,
                    [](const QByteArray &) { return QByteArray("<?xml version=\"1.0\"?><log/>"); },
                    "no parameter file"}),
    [](const ::testing::TestParamInfo<RefusedCase> &p) { return std::string(p.param.name); });

TEST_F(ParameterFiles, AMissingFileIsReportedAndChangesNothing)
{
    openShown(kFourSwitch);
    const QStringList before = boxTexts();
    // Takes the file name directly and so goes round the dialog.
    files::LoadParameterFileFrom(files, path(QStringLiteral("gone.par")));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QDir::toNativeSeparators(path(QStringLiteral("gone.par")))));
    EXPECT_EQ(boxTexts(), before);
}

TEST_F(ParameterFiles, WhatAnEarlierLongerFileLeftBehindIsNotRead)
{
    openShown(kFourSwitch);
    const QString file = path(QStringLiteral("overwritten.par"));
    save(file);
    QVector<ParameterValue> records = recordsOf(file);
    records[recordOfRow(9)] = text(QStringLiteral("20"));
    // Saved in place over a longer file: the end of the old one stays behind.
    write(file, *files::EncodeRecords(records) + QByteArray("\x08\x00\x10\x00ld values", 14));
    // The tail announces a text of 16 bytes (10 00, low byte first), but only 10 follow, the
    // closing zero of the literal included. That broken record does no harm because the model's 60
    // records are complete before it. In the cut_short case the break falls within those 60, and
    // the file is refused.
    load(file);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(form.txtNci(9).text(), QStringLiteral("20"));
}

TEST_F(ParameterFiles, WholeRecordsAfterTheModelsOwnAreNotRead)
{
    openShown(kFourSwitch);
    const QString file = path(QStringLiteral("longer.par"));
    save(file);
    QVector<ParameterValue> records = recordsOf(file);
    ASSERT_EQ(records.size(), 60);
    records[recordOfRow(9)] = text(QStringLiteral("20"));
    // Record 61, complete and readable, one more than the four-switch layout takes. Its presence
    // must neither be reported nor shift the others.
    records.append(text(QStringLiteral("one more")));
    writeRecords(file, records);
    load(file);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).text.toStdString();
    EXPECT_EQ(form.txtNci(9).text(), QStringLiteral("20"));
    EXPECT_TRUE(marked(form.txtNci(9)));
}

// Values are bound by position: a file of a model with more properties gives
// its first records, whatever rows they held there.
TEST_F(ParameterFiles, AFileOfAModelWithMorePropertiesGivesItsFirstRecords)
{
    // The opposite direction of the refused cases: a four-switch file is too short for these two
    // models, while theirs are long enough for the four-switch model. The VAV file is accepted
    // too, although the reverse is reported as another model's file.
    for (const QString &from : {kTwoSwitch, kVav}) {
        openShown(from);
        const QString file = path(QStringLiteral("bigger.par"));
        save(file);
        QVector<ParameterValue> records = recordsOf(file);
        ASSERT_GT(records.size(), 60);
        // Row 9 has the same record position in all three layouts, so the value must reappear in
        // row 9 of the smaller model.
        records[recordOfRow(9)] = text(QStringLiteral("21"));
        writeRecords(file, records);

        openShown(kFourSwitch);
        load(file);
        EXPECT_TRUE(boxes.shown().isEmpty()) << from.toStdString();
        EXPECT_EQ(form.txtNci(9).text(), QStringLiteral("21")) << from.toStdString();
    }
}

// Only an ordinary file is read: a device or a pipe would never end.
TEST_F(ParameterFiles, WhatIsNoOrdinaryFileIsRefusedWithoutReadingIt)
{
    // A pipe that nobody writes to. Opening it for reading in the usual way would block, so the
    // kind of file has to be checked before the open, or this test hangs.
    const QString fifo = path(QStringLiteral("pipe.par"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    texts.LanguageName = QStringLiteral("english");
    openShown(kFourSwitch);
    const QStringList before = boxTexts();
    // /dev/null would read as an empty file and /dev/zero would not end, yet both must give the
    // same message. That works only if the kind of file decides, not what reading it yields.
    for (const QString &file : {QStringLiteral("/dev/null"), QStringLiteral("/dev/zero"), folder.path(), fifo}) {
        // Cleared for each file, so that the count of one below belongs to this load alone.
        boxes.clear();
        load(file);
        ASSERT_EQ(boxes.shown().size(), 1) << file.toStdString();
        const QString said = boxes.shown()[0].text;
        EXPECT_TRUE(said.contains(QStringLiteral("no ordinary file"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Nothing was loaded")));
        EXPECT_EQ(boxTexts(), before);
    }
}

TEST_F(ParameterFiles, AFileWrittenWithTheOtherDecimalSignIsConverted)
{
    setDecimalSign(QStringLiteral(","));
    openShown(kFourSwitch);
    ASSERT_EQ(catalogue.Settings.DecimalSign, QStringLiteral(","));
    const QString file = path(QStringLiteral("point.par"));
    save(file);
    // The pattern in the loop is anchored at both ends and allows one comma, so 100,0 becomes
    // 100.0 while lists such as 1,1,1,0 keep their commas.
    QVector<ParameterValue> records = recordsOf(file);
    // As saved where "." is the decimal sign.
    for (ParameterValue &value : records)
        if (QRegularExpression(QStringLiteral("^-?\\d+,\\d+$")).match(value.Text).hasMatch())
            value.Text.replace(u',', u'.');
    records[recordOfRow(12)] = text(QStringLiteral("1.5"));
    // A text of an element, not a number. It must arrive in its element box without any
    // conversion.
    records[recordOfRow(0)] = text(QStringLiteral("1,1,1,0"));
    writeRecords(file, records);
    const QString box0 = form.txtNci(0).text();

    load(file);
    EXPECT_TRUE(boxes.shown().isEmpty());
    // The file held 100.0. Converted, it equals the value read from the device, so the box must
    // stay unmarked; comparing before converting would mark it.
    EXPECT_EQ(form.txtNci(11).text(), QStringLiteral("100,0"));
    EXPECT_FALSE(marked(form.txtNci(11)));
    EXPECT_EQ(form.txtNci(12).text(), QStringLiteral("1,5"));
    EXPECT_TRUE(marked(form.txtNci(12)));
    // Group rows keep their box; their element boxes take the file's texts.
    EXPECT_EQ(form.txtNci(0).text(), box0);
    EXPECT_EQ(form.txtNcielement(2).text(), QStringLiteral("1,1,1,0"));
    // Flag texts are taken as they are.
    EXPECT_EQ(form.txtNci(7).text(), catalogue.Tables.NciTable[7].CpValue);
}

// Row 15 alone tells which decimal sign a file was written with: the
// neighbouring row 14 holding the other sign or none changes nothing.
TEST_F(ParameterFiles, TheDecimalSignOfAFileIsToldByRow15Alone)
{
    setDecimalSign(QStringLiteral(","));
    openShown(kFourSwitch);
    ASSERT_EQ(catalogue.Settings.DecimalSign, QStringLiteral(","));
    const QString file = path(QStringLiteral("probe.par"));
    save(file);
    // Each case starts from this copy, so the changes of the first do not leak into the second.
    const QVector<ParameterValue> saved = recordsOf(file);
    // Row 12's "1.5" is converted, or else it is no number where "," is the
    // decimal sign and its box goes back to the value read.
    const QString read12 = catalogue.Tables.NciTable[12].CpValue;
    // If the value read were itself 1,5, both cases would end with the same text and the test
    // could not tell them apart.
    ASSERT_NE(read12, QStringLiteral("1,5"));
    struct Case
    {
        const char *row14;
        const char *row15;
        QString box12;
    };
    // In the first case row 15 holds 100.0 and row 14 no sign, so 1.5 is converted to 1,5. In the
    // second row 14 holds a point but row 15 does not, so nothing is converted. The box still
    // shows 1,5 from the first case then, so finding the value read proves that it was put back.
    for (const Case &c : {Case{"60", "100.0", QStringLiteral("1,5")}, Case{"1.5", "100", read12}}) {
        SCOPED_TRACE(std::string(c.row14) + " / " + c.row15);
        QVector<ParameterValue> records = saved;
        records[recordOfRow(12)] = text(QStringLiteral("1.5"));
        records[recordOfRow(14)] = text(QString::fromLatin1(c.row14));
        records[recordOfRow(15)] = text(QString::fromLatin1(c.row15));
        writeRecords(file, records);
        load(file);
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_EQ(form.txtNci(12).text(), c.box12);
    }
}

// The longest text a record can carry is saved and loaded as it is; one byte
// more cannot be stored, and the file is left as it was.
TEST_F(ParameterFiles, TheLongestTextARecordCarriesSavesAndLoadsOneByteMoreIsRefused)
{
    texts.LanguageName = QStringLiteral("english");
    openShown(kFourSwitch);
    // Contains ä and €, which take one byte each in the ANSI encoding but more in UTF-8. The limit
    // counts encoded bytes, and this pattern would expose a length taken from another encoding.
    const QString pattern = QStringLiteral("Gerät €5;");
    QString longest;
    // The pattern has 9 characters, so 7282 rounds give 65538, and the cut below takes off the
    // last 3.
    while (longest.size() < 65535)
        longest += pattern;
    longest.truncate(65535);
    const QByteArray longestBytes = files::ToAnsi(longest);
    ASSERT_EQ(longestBytes.size(), 65535);
    // The type row 2 holds a text that its box takes as it is.
    catalogue::DataPointRecord &row2 = catalogue.Tables.NciTable[2];
    const QString readValue = row2.CpValue;

    // Plain rows are saved from the table, so changing the table is enough to get the text into
    // the file.
    row2.CpValue = longest;
    const QString file = path(QStringLiteral("long.par"));
    save(file);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).text.toStdString();
    const QByteArray written = contents(file);
    const files::ParsedRecords parsed = files::ParseRecords(written);
    ASSERT_EQ(parsed.Values.size(), 60);
    // The type code 8 and the length 65535 (FF FF) stand in front of the text, two bytes each. A
    // length of 65536 has no room in that field, which is where the limit comes from.
    EXPECT_EQ(files::EncodeRecord(parsed.Values[recordOfRow(2)]),
              QByteArray("\x08\x00\xFF\xFF", 4) + longestBytes);
    // Put back before loading, so that the long text differs from the value read and the box gets
    // its mark.
    row2.CpValue = readValue;
    load(file);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(form.txtNci(2).text(), longest);
    EXPECT_TRUE(marked(form.txtNci(2)));

    // One more character that encodes to one byte makes 65536. The save must refuse it and not cut
    // it or store a length that wrapped round to 0.
    row2.CpValue = longest + QLatin1Char('x');
    save(file);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("too long for a parameter file")))
        << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("SCPTnvType")));
    // The second save went to the same file, which must still hold the first one's bytes.
    EXPECT_EQ(contents(file), written);
}

TEST_F(ParameterFiles, TheTypeOfABoundInputIsNotLoadedButLogged)
{
    openShown(kFourSwitch);
    const auto device = devices.at(kFourSwitch);
    const QString file = path(QStringLiteral("types.par"));
    save(file);
    const QString otherType = QStringLiteral(
        "PID 0:0:0:0:0:0:0:0, Scope 0, Index 39, NVT_CAT_UNSIGNED_LONG, 2 bytes, A=1, B=-1, C=-2740");
    QVector<ParameterValue> records = recordsOf(file);
    // Rows 2 and 4 get the same new type. Row 2 belongs to the input that is bound below and row 4
    // to one that is not, so the connection alone explains the different outcome.
    records[recordOfRow(2)] = text(otherType);
    records[recordOfRow(4)] = text(otherType);
    writeRecords(file, records);
    // A connection count of 1 makes the input count as bound. Changing its type is then skipped,
    // while the rest of the file still loads.
    device->Interface()->NetworkVariables()->Item(catalogue.Tables.NviTable[3].NviIndex)->setConnectionCount(1);
    const QString type1 = form.txtNci(2).text();
    const qsizetype logRows = log.count();

    load(file);
    EXPECT_EQ(form.txtNci(2).text(), type1);
    EXPECT_EQ(form.txtNci(4).text(), otherType);
    // Exactly one new row: row 4 was loaded and logs nothing. The log counts from 0, so the old
    // count is the index of the new row.
    ASSERT_EQ(log.count(), logRows + 1);
    const ui::LogRow &row = log.row(logRows);
    EXPECT_EQ(row.kind, ui::LogKind::Command);
    EXPECT_EQ(row.text, QStringLiteral("Floor 1 : RMU %1 :   SCPTnvType %2").arg(kFourSwitch, texts.MsgText[kMsgBound]));
}

TEST_F(ParameterFiles, PlaceholderRowsAreNeverLoaded)
{
    // The two-switch models repeat rows 11 to 14 in rows 15 to 18.
    openShown(kTwoSwitch);
    const QString file = path(QStringLiteral("two.par"));
    save(file);
    QVector<ParameterValue> records = recordsOf(file);
    // The file carries values of its own for the repeated rows. They keep their place in the
    // record sequence but must not reach the boxes.
    for (int row = 15; row <= 18; ++row)
        records[recordOfRow(row)] = text(QStringLiteral("1,0"));
    writeRecords(file, records);
    load(file);
    for (int row = 15; row <= 18; ++row)
        EXPECT_EQ(form.txtNci(row).text(), catalogue.Tables.NciTable[size_t(row)].CpValue) << row;

    // The VAV model has no node display texts: row 51 repeats row 1.
    openShown(kVav);
    const QString vavFile = path(QStringLiteral("vav.par"));
    save(vavFile);
    records = recordsOf(vavFile);
    records[recordOfRow(51)] = text(QStringLiteral("Lobby"));
    writeRecords(vavFile, records);
    // Taken before the load, because row 51's own box has to keep whatever it showed.
    const QString box51 = form.txtNci(51).text();
    load(vavFile);
    // Box 22 is where the first element of row 51 would go. It must stay empty and not show
    // "Lobby".
    EXPECT_EQ(form.txtNcielement(22).text(), QString());
    EXPECT_EQ(form.txtNci(51).text(), box51);
}

} // namespace
