// The character list: adding the soldier's composition, removing a line, loading a line back
// into the soldier, and saving the list as a list file.

#include "app/form1.h"
#include "app/question.h"

#include "sprite/layout/composition.h"
#include "charlist/listerrors.h"
#include "charlist/listerrors.h"
#include "charlist/listfile.h"
#include "sprite/zolnierz.h"

#include "app/application.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

void TForm1::Button1Click(QObject *)
{
    // A full combo box drops a new item without a word; the user is told instead.
    if (ComboBox2->count() >= ComboBox2->maxCount())
        throw EInsertLineError();
    const int Selected = ComboBox2->currentIndex();
    ComboBox2->addItem(Soldier->composition().toCharacterLine());
    // The combo box selects the first item put into an empty list; adding selects nothing.
    ComboBox2->setCurrentIndex(Selected);
}

void TForm1::Button2Click(QObject *)
{
    if (ComboBox2->count() == 0)
        return;
    const int Selected = ComboBox2->currentIndex();
    if (Selected < 0)
        return;
    ComboBox2->removeItem(Selected);
    // The combo box moves the selection to a neighbour; no line is selected until the user
    // picks one.
    ComboBox2->setCurrentIndex(-1);
}

void TForm1::ComboBox2Click(QObject *)
{
    if (ComboBox2->count() == 0)
        return;
    // Only a pick by the user runs this, so a line is selected; should none be, nothing loads.
    const int Selected = ComboBox2->currentIndex();
    if (Selected < 0)
        return;
    const QStringList Fields = characterLineFields(ComboBox2->itemText(Selected));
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
    Soldier->Colours = lineRecolours(Fields);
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
    const QStringList Lines = listLines();
    useFolderOf(SaveDialog1->FileName);
    charlist::saveListFile(Lines, SaveDialog1->FileName);
    SavedLines = Lines;
    ListFileName = SaveDialog1->FileName;
    updateCaption();
    return true;
}

bool TForm1::listHasUnsavedChanges() const
{
    return listLines() != SavedLines;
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
        return saveList();
    return Given == Discard;
}

void TForm1::FormCloseQuery(QObject *, bool &CanClose)
{
    CanClose = mayDiscardList();
}
