#pragma once

// One character: the sheet and the first frame of each of the four layers, its recolours, and the
// character line, its text form. This is the one home of the character line: the list handlers, the list
// reader and the exporter all use the functions here (StrToInt, in charlist/listerrors.h, adds
// the window's conversion error to lineInteger).

#include "sprite/layout/roles.h"
#include "sprite/layout/spritelayout.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace sprite::layout {

// The number of variant rows in the sheet of each layer (body, face, weapon, shield): the
// first frames a line may name.
using SheetRowCounts = std::array<int, sprite::layout::LayerCount>;

// One layer of a composition. A layer is drawn only when both numbers are 0 or above.
struct LayerVariant
{
    int Sheet = -1;      // index in the image list; negative: no sheet chosen
    int FirstFrame = -1; // first frame of the variant's row; negative: no variant
    friend bool operator==(const LayerVariant &, const LayerVariant &) = default;
};

// The four layers of one character, by sprite::layout::Layer. A character line holds only first
// frames; the sheet of a layer read from a line is the built-in sheet of the same number
// (0 body, 1 face, 2 weapon, 3 shield), as the picker sets it.
class Composition
{
public:
    // Body variant 0 of sheet 0 and no other layer: the soldier as the window starts.
    Composition() = default;

    // Returns the composition of the four first frames, layer L on sheet L.
    static Composition fromFirstFrames(int Body, int Face, int Weapon, int Shield);

    // Returns the composition of Line read as the window loads a line: the fields cut by
    // characterLineFields, the first four read by lineInteger, each further field that is a
    // colour token (sprite::layout::parseToken) giving its recolour, any other one ignored.
    // Returns nothing when one of the four is not an integer, and then sets *BadField (when
    // given) to the text of the first such field.
    static std::optional<Composition> fromCharacterLine(const QString &Line,
                                                        QString *BadField = nullptr);

    // Returns the character line "Body Face Weapon Shield" of the four first frames, followed,
    // only when there are recolours, by a blank and their tokens (Recolours::tokens).
    QString toCharacterLine() const;

    const LayerVariant &layer(sprite::layout::Layer Which) const { return Layers[size_t(Which)]; }
    void setLayer(sprite::layout::Layer Which, int Sheet, int FirstFrame)
    {
        Layers[size_t(Which)] = {Sheet, FirstFrame};
    }
    int firstFrame(sprite::layout::Layer Which) const { return layer(Which).FirstFrame; }
    int sheet(sprite::layout::Layer Which) const { return layer(Which).Sheet; }
    // Returns the four first frames in layer order: body, face, weapon, shield.
    std::array<int, sprite::layout::LayerCount> firstFrames() const;

    const sprite::layout::Recolours &recolours() const { return Colours; }
    void setRecolours(const sprite::layout::Recolours &Value) { Colours = Value; }

    friend bool operator==(const Composition &, const Composition &) = default;

private:
    std::array<LayerVariant, sprite::layout::LayerCount> Layers{{{0, 0}, {-1, -1}, {-1, -1}, {-1, -1}}};
    sprite::layout::Recolours Colours;
};

// Returns the line "Body Face Weapon Shield": each number in plain decimal form (a minus sign
// for negatives, no leading zeros), single blanks between, none at either end.
QString characterLine(int Body, int Face, int Weapon, int Shield);

// Returns the fields of Line, cut at every blank (U+0020): a blank at the start or two in a row
// give an empty field, a blank at the very end starts no field, and each field loses its
// trailing characters of codes 0 to 32. The list always has at least four fields, the missing
// ones empty; fields past the fourth are returned as they are.
QStringList characterLineFields(const QString &Line);

// Returns the recolours of the fields of a line past the fourth (characterLineFields): each one
// that is a colour token (sprite::layout::parseToken) gives its recolour, a later one of the same
// role winning; any other field is ignored. No token: no recolour.
sprite::layout::Recolours lineRecolours(const QStringList &Fields);

// Returns Text as an integer. Accepted: an optional '+' or '-', then one or more of the digits
// 0 to 9 (leading zeros allowed), within the 32-bit range; nothing else, not even a blank around
// it, and no hexadecimal. Returns nothing for any other text.
std::optional<int> lineInteger(QStringView Text);

} // namespace sprite::layout
