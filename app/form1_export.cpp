// The menu's exports: the soldier as it is dressed, or every line of the list, in the format
// chosen among the dialog's file types (atlas pages, Godot, Tiled, RPG Maker), and the soldier's
// walk as an animated GIF; all at the preview's scale, drawn from the sheets in use, and
// written through fileio/'s staged output set. Each asks before it replaces a file, runs on a
// thread of its own behind a progress dialog that can cancel it, and says what it wrote.

#include "app/form1.h"

#include "app/application.h"
#include "app/polish.h"
#include "app/polish_charlist.h"
#include "app/polish_exporter.h"
#include "app/polish_fileio.h"
#include "app/question.h"
#include "exporter/exporter.h"
#include "charlist/listfile.h"
#include "charlist/listreader.h"
#include "fileio/filename.h"
#include "fileio/outputset.h"
#include "sprite/sheets.h"
#include "sprite/layout/usermessage.h"
#include "sprite/zolnierz.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace exporter;

namespace {

const QString TitleCharacter = u"Eksportuj postać"_s;
const QString TitleList = u"Eksportuj listę"_s;
const QString TitleGif = u"Eksportuj animację GIF"_s;

// Returns the file name chosen without the extension Extension, the prefix the exporter writes
// under; a name with another extension keeps it and gets the exporter's own after it.
QString prefixOf(const QString &FileName, const QString &Extension)
{
    const QString Dot = u'.' + Extension;
    if (FileName.endsWith(Dot, Qt::CaseInsensitive) && FileName.size() > Dot.size())
        return FileName.chopped(Dot.size());
    return FileName;
}

// Returns Count files in Polish: "1 plik", "3 pliki", "5 plików".
QString filesText(qsizetype Count)
{
    return u"%1 %2"_s.arg(QString::number(Count), polishPlural(Count, u"plik"_s, u"pliki"_s, u"plików"_s));
}

// Returns the file names of Paths, the first Shown of them, with "…" for the rest.
QString someNames(const QStringList &Paths, qsizetype Shown)
{
    QStringList Names;
    for (qsizetype Index = 0; Index < Paths.size() && Index < Shown; ++Index)
        Names << fileio::quotedName(QFileInfo(Paths[Index]).fileName());
    if (Paths.size() > Shown)
        Names << u"…"_s;
    return Names.join(u", "_s);
}

// Asks once whether the files of Targets that exist already may be replaced; true when none
// exists or the user said "Zastąp". The safe answer is the default, for Enter as for Escape.
bool mayReplace(QWidget *Parent, const QString &Title, const QStringList &Targets)
{
    QStringList Existing;
    for (const QString &Target : Targets)
        if (fileio::leadsToSomething(Target))
            Existing << Target;
    if (Existing.isEmpty())
        return true;
    const QString Text =
        Existing.size() == 1
            ? u"Zastąpić istniejący plik: %1?"_s.arg(someNames(Existing, 1))
            : u"Zastąpić %1 %2: %3?"_s.arg(QString::number(Existing.size()),
                                             polishPlural(Existing.size(), u"istniejący plik"_s,
                                                          u"istniejące pliki"_s, u"istniejących plików"_s),
                                             someNames(Existing, 2));
    enum { Replace, Keep };
    return ask(Parent, QMessageBox::Warning, Title, Text,
               {{u"&Zastąp"_s, QMessageBox::AcceptRole}, {u"&Nie zastępuj"_s, QMessageBox::RejectRole}}, Keep, Keep)
        == Replace;
}

// Says what an export wrote: how many files, where, the first few names; and Why when the name
// typed is not among them: before, for a list, whose files are numbered instead ("Pliku ... nie
// zapisano"); after, as a note, for a single figure (Single), whose files take the name typed.
void reportWritten(QWidget *Parent, const QString &Title, const QStringList &Written,
                   const QString &Typed, const QString &Why, bool Single = false)
{
    QString Text;
    const bool TypedWritten = std::any_of(Written.cbegin(), Written.cend(), [&](const QString &Name) {
        return QFileInfo(Name).absoluteFilePath() == QFileInfo(Typed).absoluteFilePath();
    });
    if (!TypedWritten && !Single)
        Text = u"Pliku %1 nie zapisano: %2.\n\n"_s.arg(fileio::quotedName(QFileInfo(Typed).fileName()), Why);
    const QString Folder = Written.isEmpty() ? QString() : QFileInfo(Written.constFirst()).absolutePath();
    Text += u"Zapisano %1 w folderze %2:\n%3"_s.arg(filesText(Written.size()),
                                                     fileio::quotedName(QDir::toNativeSeparators(Folder)),
                                                     someNames(Written, 4));
    if (!TypedWritten && Single && !Why.isEmpty())
        Text += u"\n\n"_s + Why;
    tell(Parent, QMessageBox::Information, Title, Text);
}

// The box of the walk there and back, after the animations' boxes of the format dialogs.
const QString PingPongLabel = u"Chód tam i z powrotem (0-1-2-1)"_s;

// Returns what the export dialog's boxes Checks choose: the animations' boxes in the table's
// order, then the walk there and back's when it is shown; PingPong when it is not.
AnimationChoice choiceOf(const QList<TSaveDialog::TCheck> &Checks, bool PingPong)
{
    AnimationChoice Chosen;
    Chosen.Animations.clear();
    for (qsizetype Index = 0; Index < Checks.size() && Index < sprite::layout::AnimationCount; ++Index)
        if (Checks[Index].Checked)
            Chosen.Animations << sprite::layout::Animations[size_t(Index)];
    Chosen.WalkPingPong = Checks.size() > sprite::layout::AnimationCount ? Checks[sprite::layout::AnimationCount].Checked
                                                                          : PingPong;
    return Chosen;
}

// Returns how many frames each character of an export of Chosen towards Directions has on its
// page: each animation's frames a direction times the directions. The walk there and back adds
// none: its tags and animations play the walk's own frames in the order 0-1-2-1.
int framesOf(const AnimationChoice &Chosen, const DirectionOrder &Directions)
{
    int PerDirection = 0;
    for (const sprite::layout::Animation Which : Chosen.Animations)
        PerDirection += sprite::layout::animationInfo(Which).Frames;
    return PerDirection * int(Directions.size());
}

// Returns Count frames in Polish: "1 klatka", "3 klatki", "12 klatek".
QString framesText(int Count)
{
    return u"%1 %2"_s.arg(QString::number(Count), polishPlural(Count, u"klatka"_s, u"klatki"_s, u"klatek"_s));
}

// Returns Count pages in Polish: "1 stronę", "3 strony", "5 stron" (as the object of a verb).
QString pagesText(int Count)
{
    return u"%1 %2"_s.arg(QString::number(Count), polishPlural(Count, u"stronę"_s, u"strony"_s, u"stron"_s));
}

// The export dialog's file types are the formats (formatWriters()), in their order: a type's
// label is the format's, and the name the user types has its extension.
int exportFormatCount()
{
    return int(formatWriters().size());
}

// The first word of a format's label: the engine the Polish reasons name ("Godot").
QString engineOf(Format Which)
{
    return Which->dialogLabel().section(u' ', 0, 0);
}

// Returns why the name typed is not among the files that exporting a list in Options' format
// writes on Pages pages.
QString notWrittenReason(const ExportOptions &Options, int Pages)
{
    const Format Which = Options.Formats.constFirst();
    if (!Which->writesPages())
        return u"%1 dostaje osobny arkusz każdej postaci, z jej numerem w nazwie"_s.arg(Which->dialogLabel());
    if (!Which->characterFileName(Options.Prefix, 0, false).isEmpty())
        return Pages > 1 ? u"%1 dostaje osobny plik .%2 każdej postaci, a lista zajmuje %3, każda we własnym pliku PNG"_s
                               .arg(engineOf(Which), Which->dialogExtension(), pagesText(Pages))
                         : u"%1 dostaje osobny plik .%2 każdej postaci, z jej numerem w nazwie"_s
                               .arg(engineOf(Which), Which->dialogExtension());
    return u"lista zajmuje %1, a każda strona ma własne pliki, z numerem strony w nazwie"_s.arg(pagesText(Pages));
}

// Returns what the single figure's export says after what it wrote, when the name typed is not
// among its files: a format that writes no pages decorates the name (RPG Maker's "$").
QString singleNameNote(const ExportOptions &Options, const QString &Typed, const QStringList &Written)
{
    if (Written.isEmpty())
        return {};
    return u"%1 rozpoznaje arkusz pojedynczej postaci po nazwie %2 (zamiast %3)."_s.arg(
        Options.Formats.constFirst()->dialogLabel(), fileio::quotedName(QFileInfo(Written.constLast()).fileName()),
        fileio::quotedName(QFileInfo(Typed).fileName()));
}

// Returns the word for one piece of an export in Options' format, as the progress shows it.
QString pieceWord(const ExportOptions &Options)
{
    return Options.Formats.constFirst()->writesPages() ? u"strona"_s : u"postać"_s;
}

// The modal wait of an export: what is being made, a bar, and "Anuluj". Closing it asks for
// the export to stop, as "Anuluj" does; it goes once the export has ended.
class TExportProgress final : public QDialog
{
public:
    TExportProgress(QWidget *Parent, const QString &Title) : QDialog(Parent)
    {
        setObjectName(u"ExportProgress"_s);
        setWindowTitle(Title);
        setModal(true);
        Label = new QLabel(u"Eksportowanie…"_s, this);
        Label->setObjectName(u"ExportProgressLabel"_s);
        Bar = new QProgressBar(this);
        Bar->setRange(0, 0);
        Cancel = new QPushButton(u"&Anuluj"_s, this);
        Cancel->setObjectName(u"ExportProgressCancel"_s);
        // A small dialog of its own: a fixed layout, as the window's.
        setFixedSize(300, 104);
        Label->setGeometry(12, 12, 276, 20);
        Bar->setGeometry(12, 38, 276, 20);
        Cancel->setGeometry(188, 68, 100, 26);
        connect(Cancel, &QPushButton::clicked, this, [this] { reject(); });
    }

    void reject() override
    {
        if (Stopping.exchange(true))
            return;
        Cancel->setEnabled(false);
        Label->setText(u"Anulowanie…"_s);
    }

    // Shows piece Piece of Pieces as being made; Unit names a piece ("strona").
    void Show(int Piece, int Pieces, const QString &Unit)
    {
        if (Stopping || Piece <= 0)
            return;
        Label->setText(u"Eksportowanie… %1 %2 z %3"_s.arg(Unit).arg(Piece).arg(Pieces));
        Bar->setRange(0, Pieces);
        Bar->setValue(Piece - 1);
    }

    std::atomic<bool> Stopping{false};

private:
    QLabel *Label;
    QProgressBar *Bar;
    QPushButton *Cancel;
};

// Returns the first layer of Value that its sheet in Sheets does not have, with the problem, as
// the list reader words it; nothing when every layer is drawn from a row of its sheet.
std::optional<QString> compositionProblem(const sprite::layout::Composition &Value, const TOmegaImageList &Sheets)
{
    const sprite::layout::SheetRowCounts Rows = sprite::sheetRowCounts(Sheets);
    for (sprite::layout::Layer Layer : sprite::layout::Layers) {
        const int Frame = Value.firstFrame(Layer);
        if (Frame < 0 && Layer != sprite::layout::Layer::Body)
            continue;
        const std::optional<charlist::ListProblem> Problem =
            charlist::listFieldProblem(QString::number(Frame), int(Layer), Rows[size_t(Layer)]);
        if (Problem)
            return u"Arkusz %1: %2"_s.arg(Sheets.ImageList[int(Layer)].Name, polishProblem(*Problem));
    }
    return std::nullopt;
}

} // namespace

int TForm1::exportScale() const
{
    // The screen holds 1, 2 or 4 once a scale has been chosen, and 1 before.
    const int Scale = int(std::lrint(OmegaScreen1->ScaleX));
    return isExportScale(Scale) ? Scale : 1;
}

bool TForm1::executeExportDialog(const QString &Extension)
{
    ExportDialog1->InitialDir = startFolder();
    // The last name stays offered, in the start folder, only for the same kind of file.
    if (ExportDialog1->FileName.endsWith(u'.' + Extension, Qt::CaseInsensitive))
        ExportDialog1->FileName = QFileInfo(ExportDialog1->FileName).fileName();
    else
        ExportDialog1->FileName.clear();
    if (!ExportDialog1->Execute(this))
        return false;
    useFolderOf(ExportDialog1->FileName);
    return true;
}

void TForm1::offerAnimations(bool WithPingPong)
{
    ExportDialog1->ChecksLabel = u"Animacje:"_s;
    ExportDialog1->Checks.clear();
    for (const sprite::layout::Animation Which : sprite::layout::Animations)
        ExportDialog1->Checks.append({polishAnimationLabel(Which), ExportAnimations.Animations.contains(Which)});
    if (WithPingPong)
        ExportDialog1->Checks.append({PingPongLabel, ExportAnimations.WalkPingPong});
}

AnimationChoice TForm1::askedAnimations()
{
    const AnimationChoice Chosen = choiceOf(ExportDialog1->Checks, ExportAnimations.WalkPingPong);
    ExportDialog1->Checks.clear();
    // Remembered as the user left them, even when the export does not go ahead.
    ExportAnimations = Chosen;
    if (Chosen.Animations.isEmpty())
        throw EUserMessage(u"Nie wybrano żadnej animacji: zaznacz co najmniej jedną."_s);
    return Chosen;
}

bool TForm1::askExportFile(const QString &Title, const QString &Extension, const QString &Description)
{
    ExportDialog1->Title = Title;
    ExportDialog1->TypeLabel.clear();
    ExportDialog1->DefaultExt = Extension;
    ExportDialog1->Filter = u"%1|*.%2"_s.arg(Description, Extension);
    ExportDialog1->FilterIndex = 1;
    return executeExportDialog(Extension);
}

bool TForm1::askExportFormat(const QString &Title, const std::function<QString(const AnimationChoice &)> &WhatOf,
                             ExportOptions &Options)
{
    QStringList Filter;
    for (Format Offered : formatWriters())
        Filter << Offered->dialogLabel() << u"*."_s + Offered->dialogExtension();
    ExportDialog1->Title = Title;
    ExportDialog1->TypeLabel = WhatOf(ExportAnimations);
    ExportDialog1->Filter = Filter.join(u'|');
    ExportDialog1->FilterIndex = std::clamp(ExportFormatIndex, 1, exportFormatCount());
    const Format Offered = formatWriters()[size_t(ExportDialog1->FilterIndex - 1)];
    ExportDialog1->DefaultExt = Offered->dialogExtension();
    offerAnimations(true);
    const bool PingPong = ExportAnimations.WalkPingPong;
    ExportDialog1->TypeLabelOf = [&](const QList<TSaveDialog::TCheck> &Checks) { return WhatOf(choiceOf(Checks, PingPong)); };
    // It refers to this call's WhatOf: gone with it, however the dialog ends.
    const auto Forget = qScopeGuard([this] { ExportDialog1->TypeLabelOf = nullptr; });
    const bool Confirmed = executeExportDialog(Offered->dialogExtension());
    if (!Confirmed) {
        ExportDialog1->Checks.clear();
        return false;
    }
    ExportFormatIndex = std::clamp(ExportDialog1->FilterIndex, 1, exportFormatCount());
    const Format Chosen = formatWriters()[size_t(ExportFormatIndex - 1)];
    Options.Prefix = prefixOf(ExportDialog1->FileName, Chosen->dialogExtension());
    Options.Formats = {Chosen};
    Options.Animations = askedAnimations();
    // RPG Maker with an animation beyond the walk, the walk there and back without the walk:
    // refused in the exporter's own words, before anything is written.
    if (const auto Problem = combinationProblem(Options.Formats, false, Options.Animations))
        refuse(*Problem);
    return true;
}

std::optional<QStringList> TForm1::runExport(const QString &Title, const QString &Unit,
                                             const std::function<QStringList(ExportOptions &)> &Work)
{
    TExportProgress Dialog(this, Title);
    std::atomic<int> Piece{0};
    std::atomic<int> Pieces{0};
    std::atomic<bool> Finished{false};
    ExportOptions Options;
    Options.Progress = [&](int Made, int Of) {
        Pieces = Of;
        Piece = Made;
    };
    Options.Cancelled = [&Dialog] { return Dialog.Stopping.load(); };
    // What the output set settled of a killed run in the folder: said in a box before the run
    // writes anything, so the worker waits (only then) until the box has been read.
    std::mutex NoticesHeld;
    std::condition_variable NoticeRead;
    QList<fileio::Message> Notices;
    qsizetype NoticesRead = 0;
    Options.Notice = [&](const fileio::Message &Told) {
        std::unique_lock Hold(NoticesHeld);
        Notices << Told;
        const qsizetype Mine = Notices.size();
        NoticeRead.wait(Hold, [&] { return NoticesRead >= Mine; });
    };
    bool ShowingNotice = false;

    QStringList Written;
    std::exception_ptr Error;
    QEventLoop Wait;
    // The dialog follows the worker by looking at its counters, so that the worker never waits
    // for the GUI thread, but for a notice box to be read.
    QTimer Look;
    Look.setInterval(20);
    QObject::connect(&Look, &QTimer::timeout, &Dialog, [&] {
        // The box's own loop runs this again: one box at a time.
        if (ShowingNotice)
            return;
        std::optional<fileio::Message> Next;
        {
            const std::lock_guard Hold(NoticesHeld);
            if (NoticesRead < Notices.size())
                Next = Notices[NoticesRead];
        }
        if (Next) {
            ShowingNotice = true;
            tell(&Dialog, QMessageBox::Information, Title, polishText(*Next));
            ShowingNotice = false;
            {
                const std::lock_guard Hold(NoticesHeld);
                ++NoticesRead;
            }
            NoticeRead.notify_all();
            return;
        }
        Dialog.Show(Piece, Pieces, Unit);
        if (Finished)
            Wait.quit();
    });
    Dialog.show();
    Look.start();
    std::thread Worker([&] {
        try {
            Written = Work(Options);
        } catch (...) {
            Error = std::current_exception();
        }
        Finished = true;
    });
    Wait.exec();
    Worker.join();
    Look.stop();
    Dialog.hide();
    if (Error) {
        try {
            std::rethrow_exception(Error);
        } catch (const EExportCancelled &) {
            return std::nullopt;
        }
    }
    return Written;
}

void TForm1::exportToFormat(const QString &Title, const QList<sprite::layout::Composition> &List, bool Single)
{
    const int Scale = exportScale();
    ExportOptions Chosen;
    Chosen.Scale = Scale;
    Chosen.Single = Single;
    // What is exported, as the boxes have the animations: the frames of one figure, the pages
    // of a list.
    const auto WhatOf = [&](const AnimationChoice &Boxes) {
        const QString Who = List.size() == 1 ? u"Postać"_s : characterCountText(int(List.size()));
        if (Boxes.Animations.isEmpty())
            return u"%1 (nie wybrano animacji) w skali %2:1, jako:"_s.arg(Who).arg(Scale);
        if (List.size() == 1)
            return u"Postać (%1) w skali %2:1, jako:"_s.arg(framesText(framesOf(Boxes, Chosen.Directions))).arg(Scale);
        const int Shown = AtlasLayout(List.size(), Scale, Chosen.Directions, Boxes).pages();
        return u"%1 na %2 w skali %3:1, jako:"_s
            .arg(Who, Shown == 1 ? u"1 stronie"_s : u"%1 stronach"_s.arg(Shown))
            .arg(Scale);
    };
    // "Nie zastępuj" goes back to the dialog, for another name; cancelling it ends the export.
    do {
        if (!askExportFormat(Title, WhatOf, Chosen))
            return;
    } while (!mayReplace(this, Title, exportFileNames(List.size(), Chosen)));
    const int Pages = AtlasLayout(List.size(), Scale, Chosen.Directions, Chosen.Animations).pages();
    auto Renderer = std::make_shared<CharacterRenderer>(Scale, OmegaImageList1.get());
    std::optional<QStringList> Written;
    Written = runExport(Title, pieceWord(Chosen), [&](ExportOptions &Options) {
        Options.Prefix = Chosen.Prefix;
        Options.Scale = Scale;
        Options.Formats = Chosen.Formats;
        Options.Directions = Chosen.Directions;
        Options.Animations = Chosen.Animations;
        Options.Single = Chosen.Single;
        return exportCompositions(List, *Renderer, Options);
    });
    if (Written)
        reportWritten(this, Title, *Written, ExportDialog1->FileName,
                      Single ? singleNameNote(Chosen, ExportDialog1->FileName, *Written) : notWrittenReason(Chosen, Pages),
                      Single);
}

void TForm1::MenuExportCharacterClick(QObject *)
{
    const sprite::layout::Composition Character = Soldier->composition();
    if (const auto Problem = compositionProblem(Character, *OmegaImageList1))
        throw EUserMessage(u"Postaci nie można wyeksportować.\n"_s + *Problem);
    exportToFormat(TitleCharacter, {Character}, true);
}

void TForm1::MenuExportListClick(QObject *)
{
    if (CharacterList1->count() == 0)
        throw EUserMessage(u"Lista jest pusta: nie ma czego eksportować"_s);
    // The list's lines get the same checks as a list file given to taliwor-export, against the
    // sheets in use.
    QByteArray Bytes = charlist::listFileBytes(CharacterList1->lineTable());
    QBuffer Device(&Bytes);
    Device.open(QIODevice::ReadOnly);
    QList<sprite::layout::Composition> List;
    try {
        List = charlist::readList(Device, u"lista"_s, sprite::sheetRowCounts(*OmegaImageList1));
    } catch (const charlist::EListFileError &Error) {
        // A list that cannot be exported, in the window's words around the reader's own.
        throw EUserMessage(u"Listy nie można wyeksportować.\nWiersz %1: %2"_s.arg(QString::number(Error.Value.Line),
                                                                                 polishProblem(Error.Value)));
    }
    exportToFormat(TitleList, List);
}

void TForm1::MenuExportGifClick(QObject *)
{
    const sprite::layout::Composition Character = Soldier->composition();
    if (const auto Problem = compositionProblem(Character, *OmegaImageList1))
        throw EUserMessage(u"Postaci nie można wyeksportować.\n"_s + *Problem);
    const int Scale = exportScale();
    // "Nie zastępuj" goes back to the dialog, for another name; cancelling it ends the export.
    // The walk goes into the file named, each other animation beside it, under the name with
    // "-<animation>" before ".gif", as taliwor-export names them.
    AnimationList Chosen;
    QStringList Targets;
    do {
        // The walk there and back is not offered: a GIF plays the walk as the window does.
        offerAnimations(false);
        if (!askExportFile(TitleGif, u"gif"_s,
                           u"Animacja GIF chodu w czterech kierunkach, skala %1:1"_s.arg(Scale))) {
            ExportDialog1->Checks.clear();
            return;
        }
        Chosen = askedAnimations().Animations;
        const QString Stem = prefixOf(ExportDialog1->FileName, u"gif"_s);
        Targets.clear();
        for (const sprite::layout::Animation Which : Chosen)
            Targets << (Which == sprite::layout::Animation::Walk ? ExportDialog1->FileName
                                                                 : u"%1-%2.gif"_s.arg(Stem, animationName(Which)));
    } while (!mayReplace(this, TitleGif, Targets));
    const QString FileName = ExportDialog1->FileName;
    auto Renderer = std::make_shared<CharacterRenderer>(Scale, OmegaImageList1.get());
    for (const sprite::layout::Animation Which : Chosen)
        if (const QString Missing = Renderer->missingSheet(Which); !Missing.isEmpty())
            refuse({Rule::AnimationUnavailable, {}, 0, {animationName(Which), Missing}, 0});
    std::optional<QStringList> Written;
    Written = runExport(TitleGif, u"animacja"_s, [&](ExportOptions &Options) {
        fileio::OutputSet Files(FileName);
        for (const fileio::Message &Told : Files.recovered())
            Options.Notice(Told);
        for (qsizetype Index = 0; Index < Chosen.size(); ++Index) {
            Options.Progress(int(Index) + 1, int(Chosen.size()));
            if (Options.Cancelled())
                throw EExportCancelled();
            const GifAnimation Animation = animationGif(*Renderer, Character, defaultDirections(), Chosen[Index]);
            Files.write(Targets[Index], [&](QIODevice &Device) { writeGif(Animation, Device); });
        }
        if (Options.Cancelled())
            throw EExportCancelled();
        const QStringList Names = Files.fileNames();
        Files.commit();
        return Names;
    });
    if (Written)
        reportWritten(this, TitleGif, *Written, FileName,
                      u"chodu nie wybrano, a każda wybrana animacja ma własny plik, z jej nazwą w nazwie"_s);
}
