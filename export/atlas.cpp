#include "atlas.h"

#include "timing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace taliworexport {

namespace {

QJsonObject rect(int X, int Y, int W, int H)
{
    return {{u"x"_s, X}, {u"y"_s, Y}, {u"w"_s, W}, {u"h"_s, H}};
}

QByteArray compact(const QJsonValue &Value)
{
    if (Value.isObject())
        return QJsonDocument(Value.toObject()).toJson(QJsonDocument::Compact);
    return QJsonDocument(Value.toArray()).toJson(QJsonDocument::Compact);
}

// Appends "Name": {...} with the members in the given order, one a line.
void appendMember(QByteArray &Json, const char *Name,
                  const QList<std::pair<QString, QJsonValue>> &Members)
{
    Json += "    \"";
    Json += Name;
    Json += "\": {";
    for (qsizetype Index = 0; Index < Members.size(); ++Index) {
        Json += Index == 0 ? "\n        " : ",\n        ";
        // The keys are frame numbers and tag names, which need no escaping beyond this.
        Json += QJsonDocument(QJsonArray{Members[Index].first}).toJson(QJsonDocument::Compact).chopped(1).sliced(1);
        Json += ": ";
        Json += compact(Members[Index].second);
    }
    Json += "\n    }";
}

QString tagName(qsizetype Line, spritelayout::Direction Which)
{
    return u"%1/%2"_s.arg(Line).arg(QString::fromLatin1(spritelayout::directionName(Which)));
}

} // namespace

QString pageStem(const QString &Prefix, int Page, int PageCount)
{
    return PageCount == 1 ? Prefix : u"%1-%2"_s.arg(Prefix).arg(Page + 1);
}

AtlasPage renderPage(CharacterRenderer &Renderer, const QList<Composition> &List, int Page,
                     const QString &ImageName)
{
    const int Scale = Renderer.scale();
    const qsizetype PerPage = charactersPerPage(Scale);
    const qsizetype First = qsizetype(Page) * PerPage;
    const qsizetype Count = std::clamp<qsizetype>(List.size() - First, 0, PerPage);
    const QSize Frame = Renderer.frameSize();
    const QSize Row = Renderer.rowSize();

    AtlasPage Result;
    Result.Picture = QImage(Row.width(), int(Row.height() * Count), QImage::Format_RGBA8888);
    const auto Durations = walkStepMilliseconds();
    // Written in the order of the page, which a JSON object of Qt's would sort as text.
    QList<std::pair<QString, QJsonValue>> Frames;
    QList<std::pair<QString, QJsonValue>> Animations;
    QJsonArray Tags;
    QJsonArray Characters;
    for (qsizetype Index = 0; Index < Count; ++Index) {
        const qsizetype Line = First + Index;
        const Composition &Value = List[Line];
        const int Top = int(Index) * Row.height();
        Renderer.renderRow(Value, Result.Picture, QPoint(0, Top));
        const int FirstKey = int(Index) * FramesPerCharacter;
        for (int F = 0; F < FramesPerCharacter; ++F) {
            const int Step = stepOfFrame(F);
            const spritelayout::Direction Which = directionOfFrame(F);
            Frames.append({QString::number(FirstKey + F), QJsonObject{
                {u"frame"_s, rect(F * Frame.width(), Top, Frame.width(), Frame.height())},
                {u"rotated"_s, false},
                {u"trimmed"_s, false},
                {u"spriteSourceSize"_s, rect(0, 0, Frame.width(), Frame.height())},
                {u"sourceSize"_s, QJsonObject{{u"w"_s, Frame.width()}, {u"h"_s, Frame.height()}}},
                {u"duration"_s, Durations[size_t(Step)]},
                {u"line"_s, qint64(Line)},
                {u"direction"_s, QString::fromLatin1(spritelayout::directionName(Which))},
                {u"step"_s, Step},
                {u"bodyTile"_s, rect(BodyOrigin.x() * Scale, BodyOrigin.y() * Scale,
                                     spritelayout::TileSize * Scale, spritelayout::TileSize * Scale)},
            }});
        }
        for (spritelayout::Direction Which : spritelayout::Directions) {
            const int From = FirstKey + spritelayout::directionOffset(Which);
            const int To = From + spritelayout::StepsPerDirection - 1;
            const QString Name = tagName(Line, Which);
            QJsonArray Keys;
            for (int Key = From; Key <= To; ++Key)
                Keys.append(QString::number(Key));
            Animations.append({Name, Keys});
            Tags.append(QJsonObject{{u"name"_s, Name},
                                    {u"from"_s, From},
                                    {u"to"_s, To},
                                    {u"direction"_s, u"forward"_s}});
        }
        const auto FirstFrames = Value.firstFrames();
        Characters.append(QJsonObject{
            {u"line"_s, qint64(Line)},
            {u"characterLine"_s, Value.toCharacterLine()},
            {u"firstFrames"_s, QJsonObject{{u"body"_s, FirstFrames[0]},
                                           {u"face"_s, FirstFrames[1]},
                                           {u"weapon"_s, FirstFrames[2]},
                                           {u"shield"_s, FirstFrames[3]}}},
            {u"from"_s, FirstKey},
            {u"to"_s, FirstKey + FramesPerCharacter - 1},
        });
    }
    const QJsonObject Meta{
        {u"app"_s, u"Taliwor"_s},
        {u"version"_s, QStringLiteral(TALIWOR_VERSION)},
        {u"image"_s, ImageName},
        {u"format"_s, u"RGBA8888"_s},
        {u"size"_s, QJsonObject{{u"w"_s, Result.Picture.width()}, {u"h"_s, Result.Picture.height()}}},
        {u"scale"_s, QString::number(Scale)},
        {u"page"_s, Page + 1},
        {u"pages"_s, pageCount(List.size(), Scale)},
        {u"frameTags"_s, Tags},
    };
    QByteArray &Json = Result.Json;
    Json = "{\n";
    appendMember(Json, "frames", Frames);
    Json += ",\n";
    appendMember(Json, "animations", Animations);
    Json += ",\n    \"characters\": [";
    for (qsizetype Index = 0; Index < Characters.size(); ++Index) {
        Json += Index == 0 ? "\n        " : ",\n        ";
        Json += compact(Characters[Index]);
    }
    Json += "\n    ],\n    \"meta\": ";
    Json += QJsonDocument(Meta).toJson(QJsonDocument::Compact);
    Json += "\n}\n";
    return Result;
}

} // namespace taliworexport
