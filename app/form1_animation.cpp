// The preview's animation: the walk or another animation of the table, chosen from Postać →
// Animacja, played again with "Powtórz animację", and offered only where the sheets in use have
// its frames.

#include "app/form1.h"

#include "sprite/sheets.h"
#include "sprite/zolnierz.h"

using namespace Qt::StringLiterals;

void TForm1::MenuAnimationClick(sprite::layout::Animation Which)
{
    // Picking the one played plays it again too; only another animation is a step of undo.
    recorded(u"Animacja"_s, [this, Which] { Soldier->setAnimation(Which); });
    showAnimationItem();
}

void TForm1::MenuReplayClick(QObject *)
{
    Soldier->replay();
}

void TForm1::showAnimationItem()
{
    if (Soldier)
        MenuAnimations[size_t(Soldier->animation())]->setChecked(true);
}

void TForm1::updateAnimationItems()
{
    for (sprite::layout::Animation Which : sprite::layout::Animations)
        MenuAnimations[size_t(Which)]->setEnabled(sprite::animationAvailable(*OmegaImageList1, Which));
    // The sheets just put in place lack the frames of the animation played: the walk, which
    // every sheet has, takes its place, and no step of undo is made, as the sheets are none.
    if (Soldier && !sprite::animationAvailable(*OmegaImageList1, Soldier->animation())) {
        Soldier->setAnimation(sprite::layout::Animation::Walk);
        showAnimationItem();
        LastSoldier = soldierState();
    }
}
