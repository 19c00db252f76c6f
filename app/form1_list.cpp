// The character list: adding the soldier's composition, removing a line, loading a line back
// into the soldier, and saving the list as a list file.

#include "app/form1.h"
#include "app/question.h"

#include "sprite/layout/composition.h"
#include "charlist/listerrors.h"
#include "charlist/listfile.h"
#include "sprite/zolnierz.h"

#include "app/application.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Asks whether the file Name, another one than the list's own, may be replaced. The safe answer
// is the default, for Enter as for Escape.
bool mayReplaceListFile(QWidget *Parent, const QString &Name)
{
    enum { Replace, Keep };
    return ask(Parent, QMessageBox::Warning, Application ? Application->Title : u"Taliwor"_s,
               u"Plik %1 już istnieje. Zastąpić go bieżącą listą?"_s.arg(Name),
               {{u"&Zastąp"_s, QMessageBox::AcceptRole}, {u"&Nie zastępuj"_s, QMessageBox::RejectRole}},
               Keep, Keep)
        == Replace;
}

} // namespace

void TForm1::Button1Click(QObject *)
{
    // A full combo box drops a new item without a word; the user is told instead.
    if (ComboBox2->count() >= ComboBox2->maxCount())
        throw EInsertLineError();
    // Adding keeps the selection as it is.
    listInsert(CharacterList1->count(), Soldier->composition().toCharacterLine());
}

void TForm1::Button2Click(QObject *)
{
    if (CharacterList1->count() == 0)
        return;
    const int Selected = CharacterList1->selected();
    if (Selected < 0)
        return;
    // No line is selected afterwards until the user picks one.
    listRemove(Selected);
}

void TForm1::ComboBox2Click(QObject *)
{
    if (CharacterList1->count() == 0)
        return;
    // Only a pick by the user runs this, so a line is selected; should none be, nothing loads.
    const int Selected = CharacterList1->selected();
    if (Selected < 0)
        return;
    const QStringList Fields = sprite::layout::characterLineFields(CharacterList1->line(Selected));
    // Each frame is stored as soon as its field is read: a bad field leaves those before it
    // loaded and those after it as they were. A layer with a variant is also put on its own
    // sheet, as the picker puts it: a line opened from a file was not made by adding in this run,
    // so its layers' sheets may not be set yet. A layer of -1 keeps its sheet.
    int *Frames[] = {&Soldier->BodyFrame, &Soldier->FaceFrame, &Soldier->WeaponFrame,
                     &Soldier->ShieldFrame};
    for (int Layer = 0; Layer < 4; ++Layer) {
        const int FirstFrame = StrToInt(Fields[Layer]);
        if (FirstFrame >= 0)
            Soldier->SetLayer(quint8(Layer), Layer, FirstFrame);
        else
            *Frames[Layer] = FirstFrame;
    }
    // The line's colour tokens replace every recolour; a line without any clears them.
    Soldier->Colours = sprite::layout::lineRecolours(Fields);
    coloursChanged();
}

void TForm1::Button3Click(QObject *)
{
    (void)saveList();
}

bool TForm1::saveList()
{
    SaveDialog1->InitialDir = listSaveFolder() + u'/';
    if (!SaveDialog1->Execute(this))
        return false;
    useFolderOf(SaveDialog1->FileName);
    writeList(SaveDialog1->FileName);
    return true;
}

bool TForm1::saveListToItsFile()
{
    if (CharacterList1->fileName().isEmpty())
        return saveList();
    writeList(CharacterList1->fileName());
    return true;
}

bool TForm1::saveListAs()
{
    const QString Own = CharacterList1->fileName();
    SaveAsDialog1->InitialDir = Own.isEmpty() ? startFolder() : QFileInfo(Own).absolutePath();
    SaveAsDialog1->FileName = Own.isEmpty() ? QString() : QFileInfo(Own).fileName();
    // Asked again after "Nie zastępuj", until a name is confirmed or the dialog cancelled.
    for (;;) {
        if (!SaveAsDialog1->Execute(this))
            return false;
        const QFileInfo Chosen(SaveAsDialog1->FileName);
        const bool Other = Own.isEmpty() || Chosen.absoluteFilePath() != QFileInfo(Own).absoluteFilePath();
        if (!Other || !Chosen.exists() || mayReplaceListFile(this, Chosen.fileName()))
            break;
        SaveAsDialog1->InitialDir = Chosen.absolutePath();
        SaveAsDialog1->FileName = Chosen.fileName();
    }
    useFolderOf(SaveAsDialog1->FileName);
    writeList(SaveAsDialog1->FileName);
    return true;
}

void TForm1::writeList(const QString &FileName)
{
    charlist::saveListFile(CharacterList1->lineTable(), FileName);
    CharacterList1->markSaved(FileName);
}

bool TForm1::mayDiscardList()
{
    if (!listHasUnsavedChanges())
        return true;
    // Enter keeps the entries, Escape changes nothing.
    enum { Save, Discard, Cancel };
    const qsizetype Given =
        ask(this, QMessageBox::Question, Application ? Application->Title : u"Taliwor"_s,
            u"Lista ma niezapisane zmiany. Zapisać ją przed zamknięciem?"_s,
            {{u"&Zapisz"_s, QMessageBox::AcceptRole}, {u"&Nie zapisuj"_s, QMessageBox::DestructiveRole},
             {u"&Anuluj"_s, QMessageBox::RejectRole}},
            Save, Cancel);
    if (Given == Save)
        return saveListToItsFile();
    return Given == Discard;
}

void TForm1::FormCloseQuery(QObject *, bool &CanClose)
{
    CanClose = mayDiscardList();
}
