// LoadTexture under a real GL context: what is uploaded and left bound, and
// the files that give an error instead, without a texture and without
// waiting.

#include "view/TextureLoader.h"
#include "image/BmpTexels.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/HiddenGLContext.h"
#include "tests/support/InPlaceRewriter.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>
#include <vector>

using namespace BmpBuilder;

namespace {

// The names give each colour's corner as the picture is seen, top row first, while GL counts rows
// from the bottom: TopLeft is expected at the highest texel row, not at row 0. qRgb sets alpha to
// 255.
const QRgb TopLeft = qRgb(255, 0, 0), TopRight = qRgb(0, 255, 0), BottomLeft = qRgb(0, 0, 255),
           BottomRight = qRgb(255, 255, 0);

// A 24-bit picture in four coloured quadrants.
QByteArray Quadrants(int Width, int Height)
{
    TBmpFile f;
    f.Width = Width;
    f.Height = Height;
    f.Pixels = PackRows(MakePicture(Width, Height,
                                    [&](int x, int y) {
                                        // Rows are counted from the top here. Integer halves split
                                        // 12 x 6 into columns 0 to 5 and 6 to 11, rows 0 to 2 and
                                        // 3 to 5.
                                        const bool left = x < Width / 2, top = y < Height / 2;
                                        return (top ? (left ? TopLeft : TopRight) : (left ? BottomLeft : BottomRight)) &
                                               0xffffff;
                                    }),
                        24);
    return f.Bytes();
}

// Written long ago, so that the load need not wait for the file to settle.
bool Backdate(const QString& Path)
{
    const utimbuf old{1000000000, 1000000000};
    return ::utime(QFile::encodeName(Path).constData(), &old) == 0;
}

// One mipmap level copied back from GL, four bytes per texel without padding between rows.
struct TLevel {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba;

    QRgb At(int X, int Y) const // Y counted from the first (bottom) row
    {
        // There is no range check, so X and Y must lie inside the level. In an 8 x 4 level, (7, 3)
        // starts at byte (3 * 8 + 7) * 4 = 124, the last texel of 128 bytes.
        const std::uint8_t* t = &Rgba[(std::size_t(Y) * Width + X) * 4];
        return qRgba(t[0], t[1], t[2], t[3]);
    }
};

// Reads from whatever is bound to GL_TEXTURE_2D, so it relies on LoadTexture leaving its texture
// bound and must run before anything else is bound. A level that was never uploaded comes back
// with size 0 and no bytes.
TLevel BoundLevel(int Level)
{
    TLevel level;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_WIDTH, &level.Width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_HEIGHT, &level.Height);
    level.Rgba.resize(std::size_t(level.Width) * level.Height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, Level, GL_RGBA, GL_UNSIGNED_BYTE, level.Rgba.data());
    return level;
}

GLint BoundTexture()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

bool IsPowerOfTwo(int N)
{
    // N & (N - 1) clears the lowest set bit: 8 & 7 is 0, but 12 & 11 is 8. Zero would pass that
    // test too, hence the check for N > 0.
    return N > 0 && (N & (N - 1)) == 0;
}

class TextureLoader : public testing::Test {
protected:
    static void SetUpTestSuite() { GL = new THiddenGLContext; }
    static void TearDownTestSuite()
    {
        delete GL;
        GL = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(GL->IsCurrent()) << "no desktop OpenGL context";
        ASSERT_TRUE(Dir.isValid());
        // Start with nothing bound and texturing off, so that a texture found bound afterwards
        // comes from the test itself.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        // GL may hold several error flags and glGetError takes one per call, so loop until none is
        // left; otherwise an earlier test's error would be blamed on this one.
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    QString Write(const QByteArray& Bytes, const QString& Name = "Background.bmp")
    {
        QFile file(Dir.filePath(Name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        file.close();
        Backdate(file.fileName());
        return file.fileName();
    }

    static THiddenGLContext* GL;
    QTemporaryDir Dir;
};

THiddenGLContext* TextureLoader::GL = nullptr;

TEST_F(TextureLoader, UploadsTheTexelsIntoANewTextureLeftBoundWithTexturingOff)
{
    const QByteArray bytes = Quadrants(8, 4);
    const GLuint texture = LoadTexture(Write(bytes));

    ASSERT_NE(texture, 0u);
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(BoundTexture(), GLint(texture));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint minFilter = 0, magFilter = 0, internalFormat = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(internalFormat, GL_RGBA);

    // Sides that are powers of two go up unscaled: level 0 is the texel
    // buffer itself, bottom row first.
    const TLevel base = BoundLevel(0);
    ASSERT_EQ(base.Width, 8);
    ASSERT_EQ(base.Height, 4);
    // Comparing with the decoder shows that the upload changed nothing; the fixed corner colours
    // below also catch a decoder that has the rows upside down.
    EXPECT_EQ(base.Rgba, decodeBmpTexels(bytes).Rgba);
    EXPECT_EQ(base.At(0, 0), BottomLeft | 0xff000000);
    EXPECT_EQ(base.At(7, 3), TopRight | 0xff000000);

    // The whole chain of mipmaps is there, down to 1 x 1.
    const TLevel last = BoundLevel(3);
    // Halving 8 x 4 gives 4 x 2, 2 x 1 and 1 x 1, so level 3 is the last. Were it missing, its
    // size would read as 0.
    EXPECT_EQ(last.Width, 1);
    EXPECT_EQ(last.Height, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &texture);
}

TEST_F(TextureLoader, ScalesSidesThatAreNotPowersOfTwo)
{
    const GLuint texture = LoadTexture(Write(Quadrants(12, 6)));
    ASSERT_NE(texture, 0u);

    const TLevel base = BoundLevel(0);
    EXPECT_TRUE(IsPowerOfTwo(base.Width)) << base.Width;
    EXPECT_TRUE(IsPowerOfTwo(base.Height)) << base.Height;
    // With at least two texels a side, the four corners checked below are different texels.
    ASSERT_GT(base.Width, 1);
    ASSERT_GT(base.Height, 1);
    EXPECT_EQ(base.At(0, 0), BottomLeft | 0xff000000);
    EXPECT_EQ(base.At(base.Width - 1, 0), BottomRight | 0xff000000);
    EXPECT_EQ(base.At(0, base.Height - 1), TopLeft | 0xff000000);
    EXPECT_EQ(base.At(base.Width - 1, base.Height - 1), TopRight | 0xff000000);
    glDeleteTextures(1, &texture);
}

// A plain 32-bit file whose fourth bytes are all 0 would leave a backdrop that
// the alpha test throws away entirely; its texels go up opaque.
TEST_F(TextureLoader, PlainThirtyTwoBitFileGoesUpOpaque)
{
    TBmpFile f;
    f.Width = 4;
    f.Height = 4;
    f.BitCount = 32;
    // Pixels are numbered from 1 and multiplied into different colours. The mask keeps the fourth
    // byte 0: pixel 16 gives 0x1020300, cut to 0x020300.
    f.Pixels =
        PackRows(MakePicture(4, 4, [](int x, int y) { return quint32(0x102030 * (x + 4 * y + 1)) & 0xffffff; }), 32);
    const GLuint texture = LoadTexture(Write(f.Bytes()));
    ASSERT_NE(texture, 0u);

    const TLevel base = BoundLevel(0);
    ASSERT_EQ(base.Rgba.size(), 4u * 4 * 4);
    for (std::size_t i = 3; i < base.Rgba.size(); i += 4)
        EXPECT_EQ(base.Rgba[i], 255) << "texel " << i / 4;
    // Only alpha may change, so the colour must still match. Texel row 0 is picture row 3, and 1 +
    // 4 * 3 + 1 = 14 gives 0xe1c2a0.
    EXPECT_EQ(base.At(1, 0) & 0xffffff, (0x102030u * 14) & 0xffffff); // pixel (1, 3)
    glDeleteTextures(1, &texture);
}

// Another program saving over the backdrop all the time: the load says the
// file kept changing, or, where the writer stalled for longer than the
// settle time, gives one of the two pictures it held, whole.
TEST_F(TextureLoader, FileRewrittenWhileReadIsNeverShownHalfOldHalfNew)
{
    auto solid = [](QRgb colour) {
        TBmpFile f;
        f.Width = 32;
        f.Height = 32;
        f.Pixels = PackRows(MakePicture(32, 32, [&](int, int) { return colour & 0xffffff; }), 24);
        return f.Bytes();
    };
    const QByteArray red = solid(qRgb(255, 0, 0)), blue = solid(qRgb(0, 0, 255));
    const QString path = Write(red);
    int refused = 0;
    {
        InPlaceRewriter writer(path, red, blue, std::chrono::milliseconds(5), std::chrono::milliseconds(20));
        ASSERT_TRUE(writer.isOpen());
        while (writer.rewrites == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Each load that is refused takes the guard's whole limit.
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load);
            try {
                GLuint texture = LoadTexture(path);
                const TLevel base = BoundLevel(0);
                const QRgb first = base.At(0, 0);
                EXPECT_TRUE(first == qRgba(255, 0, 0, 255) || first == qRgba(0, 0, 255, 255));
                int others = 0;
                for (int y = 0; y < base.Height; ++y)
                    for (int x = 0; x < base.Width; ++x)
                        others += base.At(x, y) != first;
                EXPECT_EQ(others, 0) << "a picture that was never in the file";
                glDeleteTextures(1, &texture);
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), "Cannot open file " + path.toStdString() + ": it kept changing while it was read");
                ++refused;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
        }
    }
    EXPECT_GT(refused, 0);
}

// Opens the other end of a FIFO if the load is still busy after a while, so
// a loader that would wait on it fails the test instead of hanging it.
class TStuckLoadRescue {
public:
    explicit TStuckLoadRescue(const QString& Path)
        : Name(QFile::encodeName(Path)), Thread([this] {
              std::unique_lock lock(Mutex);
              // The wait releases the mutex, so the destructor can set Done meanwhile. It returns
              // false only if Done is still unset after 5 seconds; if Done was set before the wait
              // began, it returns at once.
              if (!Finished.wait_for(lock, std::chrono::seconds(5), [this] { return Done; })) {
                  Fired = true;
                  // Opening the write end lets a reader blocked in open go on, and closing it then
                  // gives that reader end of file. Without O_NONBLOCK this thread would itself
                  // block on a FIFO that nobody reads.
                  const int fd = ::open(Name.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
              }
          })
    {
    }

    ~TStuckLoadRescue()
    {
        {
            // The lock must be gone before join, because the thread needs the mutex again to leave
            // its wait.
            std::lock_guard lock(Mutex);
            Done = true;
        }
        Finished.notify_all();
        Thread.join();
    }

    bool HadToStepIn()
    {
        std::lock_guard lock(Mutex);
        return Fired;
    }

private:
    QByteArray Name;
    std::mutex Mutex;
    std::condition_variable Finished;
    bool Done = false;
    bool Fired = false;
    // Declared last so that the mutex, the condition and both flags exist before the thread starts
    // using them.
    std::thread Thread;
};

struct TErrorCase {
    const char* Name;
    // Puts something named Background.bmp into the folder; false if this
    // system cannot show the case.
    std::function<bool(const QDir& Folder)> Make;
    bool CannotOpen; // else not valid
};

// gtest prints a parameter through this operator, so a failing case shows its name rather than raw
// bytes.
std::ostream& operator<<(std::ostream& Out, const TErrorCase& Case)
{
    return Out << Case.Name;
}

bool WriteFile(const QDir& Folder, const QString& Name, const QByteArray& Bytes)
{
    QFile file(Folder.filePath(Name));
    const bool written = file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size();
    file.close();
    return written && Backdate(file.fileName());
}

const QString Name = "Background.bmp";

const TErrorCase ErrorCases[] = {
    // A file of a longer name beside it is never taken instead.
    {"Missing", [](const QDir& d) { return WriteFile(d, Name + ".bmp", Quadrants(4, 4)); }, true},
    {"Folder", [](const QDir& d) { return d.mkdir(Name); }, true},
    {"Fifo", [](const QDir& d) { return ::mkfifo(QFile::encodeName(d.filePath(Name)).constData(), 0644) == 0; }, true},
    {"Device", [](const QDir& d) { return QFile::link("/dev/zero", d.filePath(Name)); }, true},
    {"LinkToNothing", [](const QDir& d) { return QFile::link(d.filePath("gone.bmp"), d.filePath(Name)); }, true},
    {"NoRightToRead",
     [](const QDir& d) {
         const QByteArray path = QFile::encodeName(d.filePath(Name));
         // Root may read it anyway: the load then runs as nobody, who may
         // reach the folder but not read the file.
         return WriteFile(d, Name, Quadrants(4, 4)) && ::chmod(path.constData(), 0) == 0 &&
                ::chmod(QFile::encodeName(d.path()).constData(), 0755) == 0 &&
                (::geteuid() == 0 || ::access(path.constData(), R_OK) != 0);
     },
     true},
    {"Empty", [](const QDir& d) { return WriteFile(d, Name, {}); }, false},
    {"Text", [](const QDir& d) { return WriteFile(d, Name, "not a picture\n"); }, false},
    {"CutHeader", [](const QDir& d) { return WriteFile(d, Name, Quadrants(4, 4).left(30)); }, false},
    {"Claims5700Square",
     [](const QDir& d) {
         TBmpFile f;
         f.Width = f.Height = 5700;
         f.Pixels = QByteArray(256, '\x7f');
         return WriteFile(d, Name, f.Bytes());
     },
     false},
    {"BrokenRle",
     [](const QDir& d) {
         TBmpFile f;
         f.Width = 4;
         f.Height = 2;
         f.BitCount = 8;
         f.Compression = Rle8;
         f.Palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
         f.Pixels = QByteArray("\x09\x01\x00\x01", 4);
         return WriteFile(d, Name, f.Bytes());
     },
     false},
};

// The process's effective user is nobody while it lives (for every thread),
// where On; root's own rights come back at the end.
class TAsNobody {
public:
    explicit TAsNobody(bool On) : Switched(On && ::seteuid(65534) == 0)
    {
        if (On)
            EXPECT_TRUE(Switched) << "cannot become nobody";
    }
    ~TAsNobody()
    {
        if (Switched)
            EXPECT_EQ(::seteuid(0), 0);
    }
    TAsNobody(const TAsNobody&) = delete;
    TAsNobody& operator=(const TAsNobody&) = delete;

private:
    bool Switched;
};

// Inherits the context and folder handling and adds GetParam. As a suite of its own it makes and
// deletes its own context.
class TextureLoaderErrors : public TextureLoader, public testing::WithParamInterface<TErrorCase> {};

TEST_P(TextureLoaderErrors, GiveTheirMessageAtOnceAndNoTexture)
{
    const TErrorCase& c = GetParam();
    const QDir folder(Dir.path());
    if (!c.Make(folder))
        GTEST_SKIP() << "this system cannot make the case";
    const QString path = folder.filePath(Name);

    // A texture bound before, and the next free name, must both survive.
    GLuint before = 0;
    glGenTextures(1, &before);
    glBindTexture(GL_TEXTURE_2D, before);

    std::string message;
    bool waited = false;
    {
        TStuckLoadRescue rescue(path);
        TAsNobody user(::geteuid() == 0 && std::string(c.Name) == "NoRightToRead");
        try {
            LoadTexture(path);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        waited = rescue.HadToStepIn();
    }

    EXPECT_FALSE(waited) << "the load waited on the file";
    EXPECT_EQ(message,
              c.CannotOpen ? "Cannot open file " + path.toStdString() : std::string("Bitmap image is not valid"));
    EXPECT_EQ(BoundTexture(), GLint(before));
    EXPECT_FALSE(glIsTexture(before + 1));
    GLuint after = 0;
    glGenTextures(1, &after);
    EXPECT_EQ(after, before + 1) << "a texture name was taken";
    glDeleteTextures(1, &after);
    glDeleteTextures(1, &before);
    ::chmod(QFile::encodeName(path).constData(), 0644);
}

// The case name becomes the last part of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, TextureLoaderErrors, testing::ValuesIn(ErrorCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
