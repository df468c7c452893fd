// The real main window, run as the program runs it: start-up up to the first
// presented frame, then 10 s of the live event loop with the 25 ms tick, then
// 5 s with the top-level unmapped (as a window manager minimises it), whose
// CPU is compared with the visible run's. With --startup it stops at the
// first frame and prints only its time, for the pairs with BareWindowBench.
// Needs an X display (Xvfb will do) and Background.bmp in the program folder
// (build/bin, where this program lands too, so the window finds the shipped
// image the way material-settings does).
//
// Ticks are timed from outside the window's code: an event filter on Timer1
// sees the timer event before QTimer turns it into timeout(), and a slot
// connected after the window's own connection runs once Timer1Timer (with
// its buffer swap) has returned.

#include "app/Unit1.h"
#include "app/start/FontConfigPreload.h"
#include "app/start/ProgramDirectory.h"
#include "bench/ProcessClock.h"
#include "tests/support/X11Map.h"
#include "view/Frame.h"
#include "view/GLView.h"
#include "view/GLViewEvents.h"
#include "view/TextureLoader.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

#include <GL/gl.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double MeasureSeconds = 10.0;
constexpr double HiddenSeconds = 5.0;

double RssMiB()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double CpuMs(int Who)
{
    rusage usage{};
    getrusage(Who, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Nearest-rank percentile.
double Percentile(std::vector<double> Values, double P)
{
    if (Values.empty())
        return 0.0;
    std::sort(Values.begin(), Values.end());
    std::size_t rank = static_cast<std::size_t>(P / 100.0 * Values.size() + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, Values.size());
    return Values[rank - 1];
}

double Mean(const std::vector<double>& Values)
{
    return Values.empty() ? 0.0 : std::accumulate(Values.begin(), Values.end(), 0.0) / Values.size();
}

// Watches the tick and the first exposure of the window.
class TTickProbe : public QObject {
public:
    double FirstExposeMs = -1.0;
    double FirstFrameMs = -1.0;  // end of the handler that presented the first frame
    double FirstFrameTickMs = 0; // how long that handler took, when a tick
    int TicksBeforeFirstFrame = 0;
    bool Measuring = false;
    std::vector<double> Starts;    // tick starts while measuring
    std::vector<double> Durations; // tick handler durations while measuring
    QWindow* TopLevel = nullptr;

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Timer && Watched == Form1->Timer1) {
            FTickStart = NowMs();
        } else if (Event->type() == QEvent::Expose && FirstExposeMs < 0 && Watched == TopLevel &&
                   TopLevel->isExposed()) {
            FirstExposeMs = NowMs();
        }
        return false;
    }

    void TickDone()
    {
        const double end = NowMs();
        if (FirstFrameMs < 0) {
            if (glFramesPresented() == 0) {
                ++TicksBeforeFirstFrame;
                return;
            }
            FirstFrameMs = end;
            FirstFrameTickMs = end - FTickStart;
            return;
        }
        if (Measuring) {
            Starts.push_back(FTickStart);
            Durations.push_back(end - FTickStart);
        }
    }

    // After the window's own handler of the view's exposure, which draws the
    // first frame when the view comes on screen.
    void ExposedDone()
    {
        if (FirstFrameMs < 0 && glFramesPresented() > 0) {
            FirstFrameMs = NowMs();
            FirstFrameTickMs = 0.0;
        }
    }

private:
    double FTickStart = 0.0;
};

void Row(const char* Name, double Value, const char* Unit, const char* Goal = "")
{
    std::printf("  %-50s %9.2f %-5s %s\n", Name, Value, Unit, Goal);
}

// The steps of FormShow, called one by one in its order on a fresh window
// of a fresh process, so each gets its cold cost. FormShow itself offers no
// seam between its steps; this copy of its sequence exists only to weigh
// them. Prints one "name<TAB>ms" line per step.
int ShowParts(int argc, char* argv[])
{
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    (void)argc;
    TForm1 window;
    std::vector<std::pair<const char*, double>> parts;
    window.OnShow = [&](QObject* Sender) {
        auto timed = [&](const char* Name, auto&& Step) {
            const double t = NowMs();
            Step();
            parts.emplace_back(Name, NowMs() - t);
        };
        timed("PrepareGLPanel", [&] { PrepareGLPanel(window.Panel3D); });
        timed("CreateGLContext", [&] { CreateGLContext(window.Panel3D); });
        timed("SetFixedRenderState", [&] { setFixedRenderState(); });
        timed("Panel3DResize", [&] { window.Panel3DResize(Sender); });
        timed("LoadTexture",
              [&] { window.BackgroundTexture = LoadTexture(programDirectory() + QStringLiteral("/Background.bmp")); });
        timed("SetSlidersFromMaterial", [&] { window.SetSlidersFromMaterial(); });
    };
    window.show();
    // The first frame on this context: llvmpipe compiles its shaders here.
    const double t = NowMs();
    DrawScene(window.Material, window.RotationX, window.RotationZ, window.BackgroundTexture, window.Drop);
    glFinish();
    parts.emplace_back("first DrawScene + glFinish", NowMs() - t);
    window.close();
    for (const auto& [name, ms] : parts)
        std::printf("%s\t%.3f\n", name, ms);
    return 0;
}

// Runs this program again in the parts mode and prints its lines as rows.
void PrintShowParts()
{
    std::printf("FormShow's steps, timed one by one in a second process\n");
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        std::printf("  (own path unknown)\n");
        return;
    }
    const std::string command = std::string("'") + self + "' --show-parts 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    if (!child) {
        std::printf("  (could not start)\n");
        return;
    }
    char name[64];
    double ms = 0;
    while (std::fscanf(child, "%63[^\t\n]\t%lf\n", name, &ms) == 2) {
        const std::string label = std::string("  ") + name;
        Row(label.c_str(), ms, "ms");
    }
    pclose(child);
}

} // namespace

int main(int argc, char* argv[])
{
    const double mainEntry = NowMs(); // first thing
    const double processStart = ProcessStartMs();
    if (argc > 1 && std::string(argv[1]) == "--show-parts")
        return ShowParts(argc, argv);
    // Start-up only: one line once the first frame is presented, then exit;
    // bench/run runs it side by side with BareWindowBench.
    const bool startupOnly = argc > 1 && std::string(argv[1]) == "--startup";

    int qtArgc = argc > 0 ? 1 : 0;
    FontConfigPreload fonts; // as main() does
    QApplication application(qtArgc, argv);
    fonts.wait();
    const double appMade = NowMs();

    const QString background = programDirectory() + QStringLiteral("/Background.bmp");
    if (!QFileInfo::exists(background)) {
        // The window would stop at its error box; nothing to measure then.
        std::fprintf(stderr, "WindowBench: %s not found; build the assets first\n", qPrintable(background));
        return 2;
    }

    const double formStart = NowMs();
    TForm1 window;
    const double formMade = NowMs();

    TTickProbe probe;
    window.Timer1->installEventFilter(&probe);
    const double origin = processStart >= 0 ? processStart : mainEntry;
    auto startupDone = [&] {
        if (!startupOnly || probe.FirstFrameMs < 0 || !window.isVisible())
            return;
        std::printf("start -> first presented frame\t%.3f\n", probe.FirstFrameMs - origin);
        std::fflush(stdout);
        window.close();
    };
    QObject::connect(window.Timer1, &QTimer::timeout, &probe, [&] {
        probe.TickDone();
        startupDone();
    });
    // Connected after the window's own handler, so it sees that frame.
    QObject::connect(glViewEvents(), &GLViewEvents::exposed, &probe, [&] {
        probe.ExposedDone();
        startupDone();
    });

    // FormShow runs inside show(); wrapped here to tell it from the rest of
    // what show() does (native window creation, layout, mapping).
    double formShowStart = 0, formShowEnd = 0;
    auto formShow = window.OnShow;
    window.OnShow = [&](QObject* Sender) {
        formShowStart = NowMs();
        formShow(Sender);
        formShowEnd = NowMs();
    };

    // The top-level native window exists once show() has created it; its
    // first expose comes from the event loop, so the filter is in place in
    // time when it is installed right after show().
    const double showStart = NowMs();
    window.show();
    const double showEnd = NowMs();
    probe.TopLevel = window.windowHandle();
    if (probe.TopLevel)
        probe.TopLevel->installEventFilter(&probe);

    double rssAtStart = 0, cpuStart = 0, guiCpuStart = 0, measureStart = 0;
    double rssAtEnd = 0, cpuEnd = 0, guiCpuEnd = 0, measureEnd = 0;
    double texLoadMs = -1, renderMs = -1, finishMs = -1, swapMs = -1;
    bool startedMeasuring = false;
    double hiddenStart = 0, hiddenEnd = 0, hiddenCpuStart = 0, hiddenCpuEnd = 0;
    unsigned long long hiddenFramesStart = 0, hiddenFrames = 0;
    int hiddenTicks = 0;
    bool countHidden = false, stillTopLevelExposed = false;
    QObject::connect(window.Timer1, &QTimer::timeout, &probe, [&] {
        if (countHidden)
            ++hiddenTicks;
    });

    QTimer stopper;
    stopper.setTimerType(Qt::PreciseTimer);
    stopper.setSingleShot(true);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        probe.Measuring = false;
        measureEnd = NowMs();
        cpuEnd = CpuMs(RUSAGE_SELF);
        guiCpuEnd = CpuMs(RUSAGE_THREAD);
        rssAtEnd = RssMiB();

        // Where a tick's time goes, outside the timer: the frame's GL calls,
        // the wait for llvmpipe to rasterise them, and the swap. The view is
        // still current; the window's own state is drawn.
        if (glViewIsCurrent()) {
            constexpr int Frames = 50;
            double render = 0, finish = 0, swap = 0;
            for (int i = 0; i < Frames; ++i) {
                const double a = NowMs();
                renderFrame(window.Material, window.RotationX, window.RotationZ, window.BackgroundTexture, window.Drop);
                const double b = NowMs();
                glFinish();
                const double c = NowMs();
                swapGlBuffers();
                const double d = NowMs();
                render += b - a;
                finish += c - b;
                swap += d - c;
            }
            renderMs = render / Frames;
            finishMs = finish / Frames;
            swapMs = swap / Frames;

            // The texture load again (file now in the page cache), deleted at once.
            const double t = NowMs();
            GLuint name = LoadTexture(background);
            glFinish();
            texLoadMs = NowMs() - t;
            glDeleteTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, window.BackgroundTexture);
        }

        // Off screen: unmapped, the ticks go on without drawing. Measured
        // after a second for the unmap to settle.
        SetX11Mapped(window, false);
        QTimer::singleShot(1000, &window, [&] {
            hiddenFramesStart = glFramesPresented();
            hiddenCpuStart = CpuMs(RUSAGE_SELF);
            hiddenStart = NowMs();
            hiddenTicks = 0;
            countHidden = true;
            QTimer::singleShot(static_cast<int>(HiddenSeconds * 1000), Qt::PreciseTimer, &window, [&] {
                countHidden = false;
                hiddenEnd = NowMs();
                hiddenCpuEnd = CpuMs(RUSAGE_SELF);
                hiddenFrames = glFramesPresented() - hiddenFramesStart;
                stillTopLevelExposed = window.windowHandle() && window.windowHandle()->isExposed();
                SetX11Mapped(window, true);
                window.close(); // FormClose releases the view; the loop then ends
            });
        });
    });

    // Measurement starts with the tick after the first frame.
    QObject::connect(window.Timer1, &QTimer::timeout, &probe, [&] {
        if (startupOnly || startedMeasuring || probe.FirstFrameMs < 0)
            return;
        startedMeasuring = true;
        rssAtStart = RssMiB();
        cpuStart = CpuMs(RUSAGE_SELF);
        guiCpuStart = CpuMs(RUSAGE_THREAD);
        measureStart = NowMs();
        probe.Measuring = true;
        stopper.start(static_cast<int>(MeasureSeconds * 1000));
    });

    const int code = application.exec();
    if (startupOnly)
        return code == 0 && probe.FirstFrameMs >= 0 ? 0 : 1;

    const std::size_t ticks = probe.Starts.size();
    std::vector<double> intervals;
    for (std::size_t i = 1; i < ticks; ++i)
        intervals.push_back(probe.Starts[i] - probe.Starts[i - 1]);
    const double seconds = (measureEnd - measureStart) / 1e3;
    const bool haveStart = processStart >= 0;

    std::printf("\nWindowBench: the real TForm1, %s\n", qPrintable(background));
    std::printf("  %-50s %9s %-5s %s\n", "measure", "value", "unit", "goal");
    std::printf("Start-up (from %s)\n", haveStart ? "process start, /proc/self/stat, 10 ms resolution" : "main entry");
    if (haveStart)
        Row("process start -> main", mainEntry - processStart, "ms");
    Row("QApplication construction", appMade - mainEntry, "ms");
    Row("TForm1 construction (layout, Drop)", formMade - formStart, "ms");
    Row("show(): FormShow (GL context, texture, sliders)", formShowEnd - formShowStart, "ms");
    Row("show(): the rest (native windows, map)", (showEnd - showStart) - (formShowEnd - formShowStart), "ms");
    Row("show() end -> first expose", probe.FirstExposeMs - showEnd, "ms");
    Row("first expose -> first frame presented", probe.FirstFrameMs - probe.FirstExposeMs, "ms");
    Row("  of which the first tick itself", probe.FirstFrameTickMs, "ms");
    Row("  ticks handled before the expose", probe.TicksBeforeFirstFrame, "");
    Row("start -> first presented frame", probe.FirstFrameMs - origin, "ms", "< 300");
    std::printf("Running (%.2f s of the event loop)\n", seconds);
    Row("ticks handled", static_cast<double>(ticks), "");
    Row("ticks per second", seconds > 0 ? ticks / seconds : 0, "1/s", "40");
    Row("interval between ticks, mean", Mean(intervals), "ms", "25");
    Row("interval between ticks, 95th percentile", Percentile(intervals, 95), "ms", "<= 27");
    Row("interval between ticks, max", intervals.empty() ? 0 : *std::max_element(intervals.begin(), intervals.end()),
        "ms");
    Row("tick handler, mean", Mean(probe.Durations), "ms");
    Row("tick handler, 95th percentile", Percentile(probe.Durations, 95), "ms");
    Row("process CPU per tick (all threads)", ticks ? (cpuEnd - cpuStart) / ticks : 0, "ms");
    Row("GUI thread CPU per tick", ticks ? (guiCpuEnd - guiCpuStart) / ticks : 0, "ms");
    Row("process CPU load", seconds > 0 ? (cpuEnd - cpuStart) / (seconds * 10.0) : 0, "%");
    Row("RSS after start", rssAtStart, "MiB");
    Row("RSS after the run", rssAtEnd, "MiB");
    const double hiddenSecondsRun = (hiddenEnd - hiddenStart) / 1e3;
    const double visibleLoad = seconds > 0 ? (cpuEnd - cpuStart) / (seconds * 10.0) : 0;
    const double hiddenLoad = hiddenSecondsRun > 0 ? (hiddenCpuEnd - hiddenCpuStart) / (hiddenSecondsRun * 10.0) : 0;
    std::printf("Off screen (top-level unmapped, %.2f s)%s\n", hiddenSecondsRun,
                stillTopLevelExposed ? " -- the window stayed exposed!" : "");
    Row("ticks handled, unmapped", hiddenTicks, "");
    Row("frames presented, unmapped", static_cast<double>(hiddenFrames), "", "0");
    Row("process CPU load, unmapped", hiddenLoad, "%");
    Row("unmapped CPU / visible CPU", visibleLoad > 0 ? 100.0 * hiddenLoad / visibleLoad : 0, "%", "<= 5");
    std::printf("One frame taken apart (50 frames after the run)\n");
    Row("RenderFrame (GL calls queued)", renderMs, "ms");
    Row("glFinish (llvmpipe rasterises)", finishMs, "ms");
    Row("SwapGLBuffers", swapMs, "ms");
    Row("LoadTexture again, warm cache", texLoadMs, "ms");
    std::fflush(stdout);
    PrintShowParts();
    std::fflush(stdout);

    const bool ok = code == 0 && ticks > 0 && probe.FirstFrameMs >= 0;
    return ok ? 0 : 1;
}
