#pragma once

// Headless Chromium for the tests that load our exports in a browser engine (Phaser, PixiJS):
// where it is, and one page run to the end with what it wrote into its element #result.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace chromium {

inline const QString Program = QStringLiteral("/usr/bin/chromium");
// The exit status of a test skipped for want of its tool (ctest's SKIP_RETURN_CODE).
inline constexpr int Skipped = 77;

struct PageResult
{
    bool Finished = false; // Chromium ended within its time
    bool Found = false;    // the page's #result element was in the DOM it left
    QString Text;          // that element's text, its entities undone
    QString Diagnostic;    // the start of the DOM and the end of Chromium's standard error
};

// Runs Page (a local HTML file) with Query as its address's query in headless Chromium, with its
// profile in ProfileFolder and a virtual-time budget of 20 s, and returns what the page wrote into
// <pre id="result">. A page decodes its PNG with createImageBitmap, off the page's thread, where
// virtual time does not wait: on a loaded machine the budget can end before the decode has, and
// the page is left still "pending". That says nothing of the engine, so such a run is repeated,
// up to six in all (under the address sanitizer's build, with the other tests beside it, three
// were seen to end pending); any other result is returned as it stands.
inline PageResult runPage(const QString &Page, const QString &Query, const QString &ProfileFolder)
{
    PageResult Result;
    for (int Attempt = 0; Attempt < 6; ++Attempt) {
        QProcess Browser;
        Browser.start(Program, {QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
                                QStringLiteral("--no-sandbox"),
                                QStringLiteral("--allow-file-access-from-files"),
                                QStringLiteral("--user-data-dir=") + ProfileFolder,
                                QStringLiteral("--virtual-time-budget=20000"),
                                QStringLiteral("--dump-dom"),
                                QUrl::fromLocalFile(Page).toString() + u'?' + Query});
        Result.Finished = Browser.waitForFinished(60'000);
        const QString Dom = QString::fromUtf8(Browser.readAllStandardOutput());
        Result.Diagnostic = Dom.left(2000) + QString::fromUtf8(Browser.readAllStandardError()).right(2000);
        const QRegularExpressionMatch Found
            = QRegularExpression(QStringLiteral("<pre id=\"result\">(.*)</pre>")).match(Dom);
        Result.Found = Found.hasMatch();
        Result.Text = Found.captured(1)
                          .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                          .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        if (!Result.Finished || Result.Text != QStringLiteral("pending"))
            break;
    }
    return Result;
}

} // namespace chromium
