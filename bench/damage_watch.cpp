// Watches a program from outside, through the X server: the XDamage extension reports every
// rectangle drawn on the screen (a damage object on the root window, made before the program
// starts), and the screen's pixels are read back where it was drawn. The preview is found by its
// colour: the first drawing after which a run of at least 400 pixels of the preview's dark blue
// (0, 0, 128) stands on the screen is the first painted preview; Taliwor's panel shows that only
// once it holds a presented frame, the bare window's at its first paint.
//   damage_watch --startup PROGRAM [ARGUMENTS...]
//       starts PROGRAM (stamped just before exec, as bench_spawn does) and prints startup-ms, the
//       time from then to the first painted preview as the server reports it, and rss-kb, the
//       program's resident memory at that moment; then ends the program
//   damage_watch --walk SECONDS PROGRAM [ARGUMENTS...]
//       from the first painted preview on, for SECONDS: reads the preview back after each
//       drawing in it and keeps the moments its picture changes; prints the walk's cycle as the
//       screen shows it (cycle-us: the mean time between returns to one picture, over all the
//       cycles seen), the cycles counted and the pictures told apart, and the program's own
//       last line of standard output: the program is given 10 s to end by itself, then ended
// Needs DISPLAY with the DAMAGE and XFIXES extensions (Xvfb has both).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr unsigned long PreviewBlue = 0x000080; // sprite::layout::preview's background, RGB
constexpr int PreviewRun = 400;                 // pixels: the preview is 475 wide inside its bevel

std::int64_t monotonicNs()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return std::int64_t(Now.tv_sec) * 1'000'000'000 + Now.tv_nsec;
}

long residentKb(pid_t Pid)
{
    std::ifstream File("/proc/" + std::to_string(Pid) + "/status");
    std::string Line;
    while (std::getline(File, Line))
        if (Line.rfind("VmRSS:", 0) == 0)
            return std::strtol(Line.c_str() + 6, nullptr, 10);
    return -1;
}

struct Box
{
    int Left = 0, Top = 0, Right = -1, Bottom = -1; // inclusive; empty when Right < Left
    bool empty() const { return Right < Left || Bottom < Top; }
    void add(int X, int Y, int W, int H)
    {
        if (W <= 0 || H <= 0)
            return;
        if (empty()) {
            *this = {X, Y, X + W - 1, Y + H - 1};
            return;
        }
        Left = std::min(Left, X);
        Top = std::min(Top, Y);
        Right = std::max(Right, X + W - 1);
        Bottom = std::max(Bottom, Y + H - 1);
    }
};

// Reads Area of the root window back; null when it cannot.
XImage *readBack(Display *X, Window Root, const Box &Area)
{
    return XGetImage(X, Root, Area.Left, Area.Top, unsigned(Area.Right - Area.Left + 1),
                     unsigned(Area.Bottom - Area.Top + 1), AllPlanes, ZPixmap);
}

// The preview's rectangle on the screen inside Area, found by its colour; empty when no row of
// Area holds a run of PreviewRun pixels of it.
Box findPreview(Display *X, Window Root, const Box &Area)
{
    Box Found;
    XImage *Image = readBack(X, Root, Area);
    if (!Image)
        return Found;
    bool Long = false;
    for (int Y = 0; Y < Image->height; ++Y) {
        int Run = 0;
        for (int Column = 0; Column < Image->width; ++Column) {
            if ((XGetPixel(Image, Column, Y) & 0xFFFFFF) == PreviewBlue) {
                Found.add(Area.Left + Column, Area.Top + Y, 1, 1);
                Long = Long || ++Run >= PreviewRun;
            } else {
                Run = 0;
            }
        }
    }
    XDestroyImage(Image);
    return Long ? Found : Box();
}

// FNV-1a of the preview's pixels as the screen shows them.
std::uint64_t pictureHash(Display *X, Window Root, const Box &Preview)
{
    XImage *Image = readBack(X, Root, Preview);
    if (!Image)
        return 0;
    std::uint64_t Hash = 1469598103934665603ull;
    for (int Y = 0; Y < Image->height; ++Y)
        for (int Column = 0; Column < Image->width; ++Column) {
            Hash ^= XGetPixel(Image, Column, Y) & 0xFFFFFF;
            Hash *= 1099511628211ull;
        }
    XDestroyImage(Image);
    return Hash;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool Startup = argc >= 3 && std::strcmp(argv[1], "--startup") == 0;
    const bool Walk = argc >= 4 && std::strcmp(argv[1], "--walk") == 0;
    if (!Startup && !Walk) {
        std::fprintf(stderr, "usage: damage_watch --startup PROGRAM [ARGS...] | --walk SECONDS PROGRAM [ARGS...]\n");
        return 2;
    }
    const double Seconds = Walk ? std::atof(argv[2]) : 0;
    char **Program = argv + (Walk ? 3 : 2);

    Display *X = XOpenDisplay(nullptr);
    if (!X) {
        std::fprintf(stderr, "damage_watch: cannot open the display\n");
        return 1;
    }
    int DamageEvent = 0, DamageError = 0, FixesEvent = 0, FixesError = 0;
    if (!XDamageQueryExtension(X, &DamageEvent, &DamageError)
        || !XFixesQueryExtension(X, &FixesEvent, &FixesError)) {
        std::fprintf(stderr, "damage_watch: the server has no DAMAGE or XFIXES extension\n");
        return 1;
    }
    const Window Root = DefaultRootWindow(X);
    // Every rectangle drawn, as the server draws it: the root window's damage takes in the
    // drawing in all windows on it.
    const Damage Watch = XDamageCreate(X, Root, XDamageReportRawRectangles);
    XSync(X, False);

    int Output[2];
    if (pipe(Output) != 0)
        return 1;
    const std::int64_t Start = monotonicNs();
    const pid_t Child = fork();
    if (Child == 0) {
        dup2(Output[1], STDOUT_FILENO);
        close(Output[0]);
        close(Output[1]);
        setenv("TALIWOR_BENCH_T0", std::to_string(monotonicNs()).c_str(), 1);
        execv(Program[0], Program);
        std::perror(Program[0]);
        _exit(127);
    }
    close(Output[1]);
    fcntl(Output[0], F_SETFL, O_NONBLOCK);
    std::string Said;
    auto readChild = [&] {
        char Buffer[4096];
        for (ssize_t Got; (Got = read(Output[0], Buffer, sizeof Buffer)) > 0;)
            Said.append(Buffer, size_t(Got));
    };

    Box Preview;
    std::int64_t FirstPreview = 0;
    long FirstRss = -1;
    // The walk: the moments the preview's picture changed, and the picture each change showed.
    std::vector<std::int64_t> Times;
    std::vector<std::uint64_t> Pictures;
    std::int64_t Until = 0;
    const int Fd = ConnectionNumber(X);
    for (;;) {
        if (Until != 0 && monotonicNs() >= Until)
            break;
        int Ended = 0;
        if (waitpid(Child, &Ended, WNOHANG) == Child) {
            readChild();
            std::fprintf(stderr, "damage_watch: %s ended first\n", Program[0]);
            return 1;
        }
        if (!XPending(X)) {
            pollfd Wait{Fd, POLLIN, 0};
            poll(&Wait, 1, 50);
            readChild();
            continue;
        }
        // One batch: the events that have come, their moment the first one's.
        const std::int64_t Seen = monotonicNs();
        Box Drawn;
        while (XPending(X)) {
            XEvent Event;
            XNextEvent(X, &Event);
            if (Event.type == DamageEvent + XDamageNotify) {
                const auto &D = reinterpret_cast<const XDamageNotifyEvent &>(Event);
                Drawn.add(D.area.x, D.area.y, D.area.width, D.area.height);
            }
        }
        XDamageSubtract(X, Watch, None, None);
        if (Drawn.empty())
            continue;
        if (Preview.empty()) {
            Preview = findPreview(X, Root, Drawn);
            if (Preview.empty())
                continue;
            FirstPreview = Seen;
            FirstRss = residentKb(Child);
            if (Startup)
                break;
            Until = Seen + std::int64_t(Seconds * 1e9);
            Times.push_back(Seen);
            Pictures.push_back(pictureHash(X, Root, Preview));
            continue;
        }
        // Drawing elsewhere, or a repaint that shows the same picture, is no change.
        if (Drawn.Right < Preview.Left || Drawn.Left > Preview.Right || Drawn.Bottom < Preview.Top
            || Drawn.Top > Preview.Bottom)
            continue;
        const std::uint64_t Picture = pictureHash(X, Root, Preview);
        if (Picture != Pictures.back()) {
            Times.push_back(Seen);
            Pictures.push_back(Picture);
        }
    }
    // The walk's program reports its own figures when its run is over: it is given up to 10 s
    // for that before it is ended.
    int Ended = 0;
    bool Gone = false;
    for (const std::int64_t Give = monotonicNs() + (Walk ? 10'000'000'000 : 0); !Gone && monotonicNs() < Give;) {
        Gone = waitpid(Child, &Ended, WNOHANG) == Child;
        readChild();
        if (!Gone)
            usleep(10'000);
    }
    if (!Gone) {
        kill(Child, SIGTERM);
        waitpid(Child, &Ended, 0);
    }
    readChild();
    close(Output[0]);
    XDamageDestroy(X, Watch);
    XCloseDisplay(X);

    const double StartupMs = double(FirstPreview - Start) / 1e6;
    if (Startup) {
        std::printf("startup-ms=%.3f rss-kb=%ld\n", StartupMs, FirstRss);
        return 0;
    }
    // The cycle: from the first return to the picture that the first change after the first
    // second showed (the start-up's own frames left out) to the last return to it.
    std::map<std::uint64_t, int> Kinds;
    for (const std::uint64_t Picture : Pictures)
        ++Kinds[Picture];
    size_t From = 0;
    while (From < Times.size() && Times[From] - FirstPreview < 1'000'000'000)
        ++From;
    if (From + 1 >= Times.size()) {
        std::fprintf(stderr, "damage_watch: the preview did not change\n");
        return 1;
    }
    const std::uint64_t Marker = Pictures[From];
    std::int64_t First = 0, Last = 0;
    int Returns = 0;
    for (size_t Index = From; Index < Times.size(); ++Index)
        if (Pictures[Index] == Marker) {
            if (Returns++ == 0)
                First = Times[Index];
            Last = Times[Index];
        }
    const int Cycles = Returns - 1;
    // The program's own last line (its figures), passed on after the watch's.
    std::string Tail = Said;
    while (!Tail.empty() && Tail.back() == '\n')
        Tail.pop_back();
    Tail = Tail.substr(Tail.find_last_of('\n') == std::string::npos ? 0 : Tail.find_last_of('\n') + 1);
    std::printf("cycle-us=%.3f cycles=%d changes=%zu pictures=%zu startup-ms=%.3f %s\n",
                Cycles > 0 ? double(Last - First) / 1e3 / Cycles : -1.0, Cycles, Times.size(),
                Kinds.size(), StartupMs, Tail.c_str());
    return Cycles > 0 ? 0 : 1;
}
