// The character list: adding the soldier's composition, removing a line, loading a line back
// into the soldier, and saving the list as a list file.

#include <form1.h>

#include <composition.h>
#include <listerrors.h>
#include <listerrors.h>
#include <listfile.h>
#include <zolnierz.h>

#include <QCoreApplication>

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
    // loaded and those after it as they were.
    Soldier->BodyFrame = StrToInt(Fields[0]);
    Soldier->FaceFrame = StrToInt(Fields[1]);
    Soldier->WeaponFrame = StrToInt(Fields[2]);
    Soldier->ShieldFrame = StrToInt(Fields[3]);
    // The line's colour tokens replace every recolour; a line without any clears them.
    Soldier->Colours = lineRecolours(Fields);
    coloursChanged();
}

void TForm1::Button3Click(QObject *)
{
    SaveDialog1->InitialDir = QCoreApplication::applicationDirPath() + u'/';
    if (!SaveDialog1->Execute(this))
        return;
    QStringList Lines;
    Lines.reserve(ComboBox2->count());
    for (int Index = 0; Index < ComboBox2->count(); ++Index)
        Lines.append(ComboBox2->itemText(Index));
    saveListFile(Lines, SaveDialog1->FileName);
}
