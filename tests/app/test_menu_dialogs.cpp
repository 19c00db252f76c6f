// The dialogs of the real main window's commands (app/form1.cpp): the folder each starts in,
// and Qt's own texts in them, in Polish.

#include "tests/support/menudriver.h"

#include "app/colourwindow.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeView>
#include <QTimer>
#include <QLabel>
#include <QFileDialog>
#include <QComboBox>
#include <QPointer>

#include <unistd.h>

using namespace Qt::StringLiterals;

class TestMenuDialogs : public QObject, public MenuDriver
{
    Q_OBJECT

private Q_SLOTS:
    void init() { openMenuForm(); }
    void cleanup() { closeMenuForm(); }

    void dialogsStartInLastFolder();
    void qtDialogsSpeakPolish();
    void listSaveStartsWhereUserMayWrite_data();
    void listSaveStartsWhereUserMayWrite();
};

void TestMenuDialogs::dialogsStartInLastFolder()
{
    // The first dialog of a run starts in the home folder, never the program's own.
    OfferedFile First;
    ModalScript Script;
    Script.fileDialog(QString(), &First, true);
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    QCOMPARE(First.Title, u"Otwórz listę"_s);
    QCOMPARE(First.Directory, QDir::homePath());
    QVERIFY(First.Directory != QCoreApplication::applicationDirPath());

    // Once a file has been opened from a folder, the other dialogs start there.
    const QString Opened = writeList(u"lista.txt"_s, "0 -1 -1 -1\r\n");
    Script.fileDialog(Opened);
    shortcut(Qt::Key_O);
    QVERIFY(Script.done());
    OfferedFile Export, Gif, Sheets, Save;
    Script.fileDialog(QString(), &Export, true);
    shortcut(Qt::Key_E);
    Script.fileDialog(QString(), &Gif, true);
    chooseFromMenu(Form->MenuFile, Form->MenuExportGif);
    Script.fileDialog(QString(), &Sheets, true);
    chooseFromMenu(Form->MenuFile, Form->MenuLoadSheets);
    // The list's save dialog keeps its own start: the program's folder.
    Script.fileDialog(QString(), &Save, true);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    QCOMPARE(Export.Directory, Folder->path());
    QCOMPARE(Gif.Directory, Folder->path());
    QCOMPARE(Sheets.Directory, Folder->path());
    QCOMPARE(Save.Directory, QDir(QCoreApplication::applicationDirPath()).absolutePath());
    QCOMPARE(Sheets.Title, u"Wczytaj własne arkusze"_s);
    QVERIFY(Save.Title != Export.Title);
}

void TestMenuDialogs::qtDialogsSpeakPolish()
{
    // A folder with a list in it, so that the size, type and date columns have texts.
    const QString Program = writeFolder(u"program"_s, {{u"lista.txt"_s, QByteArray(275, 'x')}});
    Form->ProgramFolder = Program;
    QString Title, TypeLabel, ShownType;
    QStringList Headers, Buttons, Cut;
    QTimer Poll;
    connect(&Poll, &QTimer::timeout, &Poll, [&] {
        auto *Dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!Dialog)
            return;
        Poll.stop();
        Title = Dialog->windowTitle();
        TypeLabel = Dialog->labelText(QFileDialog::FileType);
        if (auto *Types = Dialog->findChild<QComboBox *>(u"fileTypeCombo"_s))
            ShownType = Types->currentText();
        for (QAbstractButton *Button : Dialog->findChild<QDialogButtonBox *>(u"buttonBox"_s)->buttons())
            Buttons << Button->text();
        auto *Files = Dialog->findChild<QTreeView *>(u"treeView"_s);
        QVERIFY(Files);
        // The detail view, as the user switches to it.
        Dialog->setViewMode(QFileDialog::Detail);
        QVERIFY(QTest::qWaitFor([&] { return Files->model()->rowCount(Files->rootIndex()) > 0; }));
        QTest::qWait(50);
        QHeaderView *Header = Files->header();
        for (int Column = 0; Column < Header->count(); ++Column) {
            const QString Text = Files->model()->headerData(Column, Qt::Horizontal).toString();
            Headers << Text;
            if (Column == 0)
                continue;
            // Every text of the column fits: the header's and each row's.
            const int Width = Header->sectionSize(Column);
            if (Header->sectionSizeHint(Column) > Width)
                Cut << Text;
            const QModelIndex Row = Files->model()->index(0, Column, Files->rootIndex());
            if (Files->sizeHintForIndex(Row).width() > Width)
                Cut << Row.data().toString();
        }
        Dialog->reject();
    });
    Poll.start(10);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QCOMPARE(Title, u"Zapisz listę do pliku"_s);
    QCOMPARE(TypeLabel, u"Rodzaj pliku:"_s);
    QCOMPARE(ShownType, u"Lista postaci"_s);
    // Qt's own texts, from its Polish translation.
    QCOMPARE(Headers, (QStringList{u"Nazwa"_s, u"Rozmiar"_s, u"Rodzaj"_s, u"Data modyfikacji"_s}));
    Buttons.sort();
    QCOMPARE(Buttons, (QStringList{u"&Zachowaj"_s, u"Anuluj"_s}));
    QCOMPARE(Cut, QStringList());

    // The colour dialog of "Inny kolor…".
    shortcut(Qt::Key_K);
    QVERIFY(Form->ColourWindow1);
    QTRY_VERIFY(Form->ColourWindow1->isVisible());
    QTest::mouseClick(Form->ColourWindow1->otherButton(sprite::layout::Layer::Body, sprite::layout::body::Main),
                      Qt::LeftButton);
    QPointer<QColorDialog> Colour = Form->ColourWindow1->colourDialog();
    QVERIFY(Colour);
    QStringList ColourButtons, Labels;
    for (QAbstractButton *Button : Colour->findChild<QDialogButtonBox *>()->buttons())
        ColourButtons << Button->text();
    for (const QLabel *Label : Colour->findChildren<QLabel *>())
        Labels << Label->text();
    ColourButtons.sort();
    QCOMPARE(ColourButtons, (QStringList{u"Anuluj"_s, u"OK"_s}));
    QVERIFY2(Labels.contains(u"&Kolory podstawowe"_s), qPrintable(Labels.join(u" | ")));
    Colour->reject();
}

void TestMenuDialogs::listSaveStartsWhereUserMayWrite_data()
{
    QTest::addColumn<QString>("program"); // the program's folder: "writable", "missing", "file"
    QTest::addColumn<bool>("openedFirst"); // a list opened from the test folder before
    QTest::addColumn<QString>("expected"); // "program", "home", "last"
    QTest::newRow("writable") << u"writable"_s << false << u"program"_s;
    QTest::newRow("writable, after open") << u"writable"_s << true << u"program"_s;
    QTest::newRow("missing") << u"missing"_s << false << u"home"_s;
    QTest::newRow("missing, after open") << u"missing"_s << true << u"last"_s;
    QTest::newRow("a file") << u"file"_s << true << u"last"_s;
    QTest::newRow("read-only") << u"read-only"_s << true << u"last"_s;
}

void TestMenuDialogs::listSaveStartsWhereUserMayWrite()
{
    QFETCH(QString, program);
    QFETCH(bool, openedFirst);
    QFETCH(QString, expected);
    // An installed program's folder (/usr/bin) is not the user's to write in; as root every
    // folder is, so the read-only case needs an ordinary user.
    if (program == u"read-only"_s && ::geteuid() == 0)
        QSKIP("root may write in every folder");
    const QString Program = writeFolder(u"program"_s, {});
    if (program == u"missing"_s) {
        QVERIFY(QDir(Program).removeRecursively());
    } else if (program == u"file"_s) {
        QVERIFY(QDir(Program).removeRecursively());
        QFile File(Program);
        QVERIFY(File.open(QIODevice::WriteOnly));
    } else if (program == u"read-only"_s) {
        QVERIFY(QFile::setPermissions(Program, QFile::ReadOwner | QFile::ExeOwner));
    }
    Form->ProgramFolder = Program;
    ModalScript Script;
    if (openedFirst) {
        Script.fileDialog(writeList(u"lista.txt"_s, "0 -1 -1 -1\r\n"));
        shortcut(Qt::Key_O);
    }
    OfferedFile Save;
    Script.fileDialog(QString(), &Save, true);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QVERIFY(Script.done());
    QCOMPARE(Script.Unexpected.join(u" / "), QString());
    const QString Expected = expected == u"program"_s ? Program
                             : expected == u"home"_s  ? QDir::homePath()
                                                      : Folder->path();
    QCOMPARE(Save.Directory, QDir(Expected).absolutePath());
    QFile::setPermissions(Program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TALIWOR_MENU_TEST_MAIN(TestMenuDialogs)

#include "test_menu_dialogs.moc"
