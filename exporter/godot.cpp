#include "exporter/godot.h"

#include "exporter/timing.h"

#include <QList>

#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace exporter {

namespace {

// A Godot string literal: quotes and backslashes escaped, as Godot's writer does.
QByteArray quoted(const QString &Text)
{
    QByteArray Out = "\"";
    for (char C : Text.toUtf8()) {
        if (C == '"' || C == '\\')
            Out += '\\';
        if (C == '\n')
            Out += "\\n";
        else
            Out += C;
    }
    return Out + '"';
}

// A float as Godot writes one: a whole number keeps ".0".
QByteArray real(double Value)
{
    if (Value == std::floor(Value) && std::abs(Value) < 1e15)
        return QByteArray::number(qint64(Value)) + ".0";
    return QByteArray::number(Value, 'g', 17);
}

// Five characters of [0-9a-z], as the editor's resource ids end, made from Number so that the
// same export gives the same text.
QByteArray idSuffix(int Number)
{
    QByteArray Digits = QByteArray::number(Number, 36);
    return QByteArray(qMax(0, 5 - int(Digits.size())), '0') + Digits;
}

// One animation: its name and the frames shown, each with how many of the rate's frames, the
// rate (frames a second) and whether it loops.
struct Animation
{
    QByteArray Name;
    QList<std::pair<int, int>> Frames; // (character's frame, length in frames of the rate)
    double Speed = 0;
    bool Loop = true;
};

QList<Animation> animationsOf(const AtlasLayout &Layout, const WalkAtFrameRate &Walk)
{
    constexpr auto Idle = sprite::layout::Animation::Idle;
    QList<Animation> Result;
    const AnimationList &Chosen = Layout.animations().Animations;
    for (const sprite::layout::Animation Which : Chosen) {
        const sprite::layout::AnimationInfo &Info = sprite::layout::animationInfo(Which);
        if (Which == sprite::layout::Animation::Walk) {
            for (sprite::layout::Direction Towards : Layout.directions()) {
                Animation Walking{QByteArray("walk_") + sprite::layout::directionName(Towards), {}, Walk.FramesPerSecond, true};
                for (int Step = 0; Step < sprite::layout::StepsPerDirection; ++Step)
                    Walking.Frames.append({Layout.frameOf(Towards, Step), Walk.StepFrames[size_t(Step)]});
                Result.append(Walking);
            }
            if (Layout.animations().WalkPingPong)
                for (sprite::layout::Direction Towards : Layout.directions()) {
                    Animation Walking{QByteArray("walk_pingpong_") + sprite::layout::directionName(Towards), {},
                                      Walk.FramesPerSecond, true};
                    for (const int Step : WalkPingPongSteps)
                        Walking.Frames.append({Layout.frameOf(Towards, Step), Walk.StepFrames[size_t(Step)]});
                    Result.append(Walking);
                }
            // Without the idle animation, idle_<direction> is the walk's standing step (feet
            // together), as it always was.
            if (!Chosen.contains(Idle)) {
                constexpr int Standing = 1;
                for (sprite::layout::Direction Towards : Layout.directions())
                    Result.append({QByteArray("idle_") + sprite::layout::directionName(Towards),
                                   {{Layout.frameOf(Towards, Standing), 1}}, Walk.FramesPerSecond, true});
            }
            continue;
        }
        // The rate's frame is the longest that divides every frame's duration.
        int Frame = 0;
        for (int Step = 0; Step < Info.Frames; ++Step)
            Frame = std::gcd(Frame, Info.Frame[size_t(Step)].DurationMs);
        for (sprite::layout::Direction Towards : Layout.directions()) {
            Animation Shown{QByteArray(Info.Name) + '_' + sprite::layout::directionName(Towards), {}, 1000.0 / Frame,
                            Info.Loops};
            for (int Step = 0; Step < Info.Frames; ++Step)
                Shown.Frames.append({Layout.frameOf(Which, Towards, Step), Info.Frame[size_t(Step)].DurationMs / Frame});
            Result.append(Shown);
        }
    }
    return Result;
}

} // namespace

QString godotResourceName(const QString &Prefix, const QString &LineSuffix)
{
    return Prefix + LineSuffix + u".tres"_s;
}

QByteArray godotSpriteFrames(GodotVersion Version, const AtlasLayout &Layout, qsizetype Line,
                             const QString &PageName)
{
    const bool Four = Version == GodotVersion::Godot4;
    const int Frames = Layout.framesPerCharacter();
    const WalkAtFrameRate Walk = walkAtFrameRate();
    // The page, then one atlas texture per frame, then the resource itself.
    const int LoadSteps = 1 + Frames + 1;
    const QByteArray Page = Four ? "\"1_" + idSuffix(Layout.pageOf(Line)) + '"' : QByteArray("1");
    const auto subId = [Four](int Frame) {
        return Four ? "\"AtlasTexture_" + idSuffix(Frame) + '"' : QByteArray::number(Frame + 1);
    };
    const auto call = [Four](const char *Name, const QByteArray &Arguments) {
        return Four ? Name + ('(' + Arguments + ')') : Name + ("( " + Arguments + " )");
    };

    QByteArray Text = "[gd_resource type=\"SpriteFrames\" load_steps=" + QByteArray::number(LoadSteps) +
                      (Four ? " format=3]\n\n" : " format=2]\n\n");
    if (Four)
        Text += "[ext_resource type=\"Texture2D\" path=" + quoted(PageName) + " id=" + Page + "]\n\n";
    else
        Text += "[ext_resource path=" + quoted(PageName) + " type=\"Texture\" id=" + Page + "]\n\n";
    for (int Frame = 0; Frame < Frames; ++Frame) {
        const QRect At = Layout.frameRect(Line, Frame);
        Text += "[sub_resource type=\"AtlasTexture\" id=" + subId(Frame) + "]\n";
        Text += "atlas = " + call("ExtResource", Page) + '\n';
        Text += "region = " + call("Rect2", QByteArray::number(At.x()) + ", " + QByteArray::number(At.y()) + ", " +
                                                QByteArray::number(At.width()) + ", " + QByteArray::number(At.height())) + "\n\n";
    }

    Text += "[resource]\nanimations = [";
    Text += Four ? "" : " ";
    bool FirstAnimation = true;
    for (const Animation &Shown : animationsOf(Layout, Walk)) {
        Text += FirstAnimation ? "{\n" : ", {\n";
        FirstAnimation = false;
        Text += "\"frames\": [";
        bool FirstFrame = true;
        for (const auto &[Frame, Length] : Shown.Frames) {
            if (Four) {
                Text += FirstFrame ? "{\n" : ", {\n";
                Text += "\"duration\": " + real(Length) + ",\n";
                Text += "\"texture\": " + call("SubResource", subId(Frame)) + "\n}";
                FirstFrame = false;
            } else {
                for (int Repeat = 0; Repeat < Length; ++Repeat) {
                    Text += FirstFrame ? " " : ", ";
                    Text += call("SubResource", subId(Frame));
                    FirstFrame = false;
                }
            }
        }
        Text += Four ? "],\n" : " ],\n";
        Text += Shown.Loop ? "\"loop\": true,\n" : "\"loop\": false,\n";
        Text += "\"name\": " + (Four ? "&" + quoted(QString::fromLatin1(Shown.Name)) : quoted(QString::fromLatin1(Shown.Name))) + ",\n";
        Text += "\"speed\": " + real(Shown.Speed) + "\n}";
    }
    Text += Four ? "]\n" : " ]\n";
    return Text;
}

} // namespace exporter
