#pragma once

// The devices of every model with the main window's editors wired (see
// ReadingFixture), a device opened as a director opens it and then shown to
// the user, and a temporary folder for the files a test writes.

#include "device/ReadingFixture.h"

#include <QTemporaryDir>

namespace filestest {

class ShownDeviceFixture : public readingtest::ReadingFixture
{
protected:
    void SetUp() override
    {
        ReadingFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    // Reads the device into the hidden window, then shows the window: the
    // editors' handlers run from here on as for the user's edits.
    void openShown(const QString &programId)
    {
        windowShown = false;
        open(programId);
        windowShown = true;
        boxes.clear();
    }

    QTemporaryDir folder;
};

} // namespace filestest
