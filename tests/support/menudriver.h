#pragma once

// The real main window with a real temporary folder beside it, for the tests of its menu
// commands: each test starts with a fresh window and folder, writes the lists and sheet
// folders it opens into that folder, and answers the real dialogs through ModalScript. A test
// class takes it as its second base, after QObject, and ends with TALIWOR_MENU_TEST_MAIN.

#include "tests/support/listsupport.h"

#include "app/application.h"
#include "app/start.h"
#include "tests/support/fifo.h"
#include "tests/support/formdriver.h"
#include "tests/support/modalscript.h"

#include <QDir>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// In each test's own unnamed namespace, as a test's own helpers are, so that a local name of a
// test may take the same word.
namespace {
using Files = QMap<QString, QByteArray>; // file name in the folder -> its bytes
} // namespace

class MenuDriver : public FormDriver
{
protected:
    // The window shown and active, and an empty folder; for init().
    void openMenuForm()
    {
        openForm();
        Folder = std::make_unique<TestFolder>();
        QVERIFY(Folder->isValid());
    }

    // The window, the FIFOs and the folder gone; for cleanup().
    void closeMenuForm()
    {
        delete Form;
        Fifos.clear();
        Folder.reset();
    }

    // Makes the folder Name in the test's folder with Contents; a file whose bytes are
    // "<fifo>" is made a FIFO, removed at cleanup. Returns the folder's path.
    QString writeFolder(const QString &Name, const Files &Contents)
    {
        const QString Path = Folder->filePath(Name);
        QDir().mkpath(Path);
        for (auto File = Contents.cbegin(); File != Contents.cend(); ++File) {
            if (File.value() == "<fifo>")
                Fifos.push_back(std::make_unique<TestFifo>(Path + u'/' + File.key()));
            else
                writeBytes(Path + u'/' + File.key(), File.value());
        }
        return Path;
    }

    // Writes the file Name in the test's folder with Bytes; returns its path.
    QString writeList(const QString &Name, const QByteArray &Bytes)
    {
        const QString Path = Folder->filePath(Name);
        writeBytes(Path, Bytes);
        return Path;
    }

    std::unique_ptr<TestFolder> Folder;
    std::vector<std::unique_ptr<TestFifo>> Fifos; // "<fifo>" in writeFolder's contents
};

// The program of a menu test: the application object as the program makes it, file
// permissions that bind even for root, and Qt's test paths for the dialogs' settings.
#define TALIWOR_MENU_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        honourFilePermissions();                                                                   \
        TApplication App(argc, argv);                                                              \
        App.Initialize();                                                                          \
        App.Title = QStringLiteral("Taliwor");                                                     \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        TestClass Test;                                                                            \
        return QTest::qExec(&Test, argc, argv);                                                    \
    }
