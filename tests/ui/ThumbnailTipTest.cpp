#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeView>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HangGuard.h"
#include "SlowShare.h"
#include "TempDir.h"
#include "ThumbnailLoader.h"
#include "ThumbnailTip.h"

namespace {

using pairsift::test::HangGuard;
using pairsift::test::TempDir;

// A picture with something in it, so that no encoder can take a shortcut.
QImage Picture(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, QColor((x * 255) / width, (y * 255) / height, 128));
        }
    }
    return image;
}

std::string Save(const TempDir& dir, const std::string& name, const QImage& image,
                 const char* format = nullptr) {
    const std::string path = dir / name;
    if (!image.save(QString::fromStdString(path), format)) {
        ADD_FAILURE() << "cannot write " << path;
    }
    return path;
}

// What the loader says of path in the end, waiting for the decode if need be.
std::optional<QImage> ThumbnailOf(ThumbnailLoader& loader, const std::string& path) {
    std::optional<QImage> answer = loader.Request(path);
    if (answer) {
        return answer;
    }
    QObject listener;
    QObject::connect(&loader, &ThumbnailLoader::Ready, &listener,
                     [&](const std::string& done, const QImage& image) {
                         if (done == path) {
                             answer = image;
                         }
                     });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, 20000);
    return answer;
}

// Sets Qt's limit on what one picture decode may allocate, for one test.
class AllocationLimit {
  public:
    explicit AllocationLimit(int megabytes) : saved_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(megabytes);
    }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
    ~AllocationLimit() { QImageReader::setAllocationLimit(saved_); }

  private:
    int saved_;
};

// A FIFO for one test. At the end a writer comes and goes, so a reader wrongly
// waiting in its open fails the test rather than hanging it.
class Fifo {
  public:
    explicit Fifo(std::string path) : path_(std::move(path)) {
        if (mkfifo(path_.c_str(), 0600) != 0) {
            ADD_FAILURE() << "mkfifo " << path_;
        }
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    ~Fifo() { LetReadersGo(); }
    const std::string& Path() const { return path_; }

    // A writer comes and goes: a reader waiting in its open goes on.
    void LetReadersGo() const {
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
        }
    }

  private:
    std::string path_;
};

// How many files below folder (ending in "/") this process has open.
int OpenFilesBelow(const std::string& folder) {
    int count = 0;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        count += std::filesystem::read_symlink(fd.path(), error).string().starts_with(folder);
    }
    return count;
}

QString PlainText(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

TEST(ThumbnailLoader, PicturesComeBackWithinTheBoundKeepingTheirShape) {
    TempDir dir;
    QImage turned = Picture(600, 300);
    const struct {
        const char* name;
        QImage image;
        const char* format;
        QSize expected;
    } cases[] = {
        {"wide.png", Picture(600, 300), nullptr, {256, 128}},
        {"tall.jpg", Picture(300, 900), nullptr, {85, 256}},
        {"square.bmp", Picture(257, 257), nullptr, {256, 256}},
        {"small.png", Picture(40, 30), nullptr, {40, 30}},  // never enlarged
        {"sliver.png", Picture(3000, 2), nullptr, {256, 1}},
        {"UPPER.PNG", Picture(512, 512), nullptr, {256, 256}},
        {"alpha.png", Picture(600, 600, QImage::Format_ARGB32), nullptr, {256, 256}},
        // The content decides, not the name.
        {"png-inside.jpg", Picture(600, 300), "PNG", {256, 128}},
        {"jpeg-inside.png", Picture(300, 600), "JPEG", {128, 256}},
    };
    ThumbnailLoader loader;
    for (const auto& c : cases) {
        const std::string path = Save(dir, c.name, c.image, c.format);
        EXPECT_TRUE(loader.MayBePicture(path)) << c.name;
        const std::optional<QImage> thumbnail = ThumbnailOf(loader, path);
        ASSERT_TRUE(thumbnail) << c.name;
        EXPECT_EQ(thumbnail->size(), c.expected) << c.name;
        // Asked again, it is known at once.
        const std::optional<QImage> again = loader.Request(path);
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(again->size(), c.expected) << c.name;
    }
    for (const char* name : {"clip.mp4", "archive.zip", "noextension", "dot.png/inside"}) {
        EXPECT_FALSE(loader.MayBePicture(dir / name)) << name;
    }
}

TEST(ThumbnailLoader, EveryFormatQtWritesHereComesBack) {
    TempDir dir;
    ThumbnailLoader loader;
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        if (!readable.contains(format)) {
            continue;
        }
        const std::string name = "picture." + format.toStdString();
        QImageWriter writer(QString::fromStdString(dir / name), format);
        if (!writer.write(Picture(256, 128))) {
            ADD_FAILURE() << "cannot write " << name << ": " << writer.errorString().toStdString();
            continue;
        }
        EXPECT_TRUE(loader.MayBePicture(dir / name)) << name;
        const std::optional<QImage> thumbnail = ThumbnailOf(loader, dir / name);
        ASSERT_TRUE(thumbnail) << name;
        EXPECT_EQ(thumbnail->size(), QSize(256, 128)) << name;
    }
}

TEST(ThumbnailLoader, APhotoTurnedByItsOrientationTagStaysWithinTheBound) {
    TempDir dir;
    const std::string path = dir / "turned.jpg";
    QImageWriter writer(QString::fromStdString(path), "jpeg");
    if (!writer.supportsOption(QImageIOHandler::ImageTransformation)) {
        GTEST_SKIP() << "the JPEG writer here writes no orientation";
    }
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(Picture(900, 300)));
    ThumbnailLoader loader;
    const std::optional<QImage> thumbnail = ThumbnailOf(loader, path);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(85, 256));
}

TEST(ThumbnailLoader, AHugePictureIsDecodedStraightToItsThumbnail) {
    TempDir dir;
    QImage huge(6000, 6000, QImage::Format_Grayscale8);
    huge.fill(90);
    const std::string path = Save(dir, "huge.jpg", huge);
    // Whole, it would take 36 MB: the decode must go to the small size at once.
    const AllocationLimit limit(16);
    ThumbnailLoader loader;
    const std::optional<QImage> thumbnail = ThumbnailOf(loader, path);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(256, 256));
}

TEST(ThumbnailLoader, FilesThatAreNoPictureGiveNoThumbnail) {
    TempDir dir;
    const std::string png = Save(dir, "whole.png", Picture(300, 200));
    const std::string bytes = pairsift::test::Slurp(png);
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"text", dir.Write("text.jpg", "no picture at all\n")},
        {"empty", dir.Write("empty.png", "")},
        {"cut short", dir.Write("cut.png", bytes.substr(0, bytes.size() / 2))},
        {"header alone", dir.Write("header.png", bytes.substr(0, 33))},
        {"noise", dir.Write("noise.gif", pairsift::test::PatternBytes(5000))},
        {"folder", dir.MakeDir("folder.png")},
        {"missing", dir / "missing.png"},
    };
    ThumbnailLoader loader;
    for (const auto& c : cases) {
        const std::optional<QImage> thumbnail = ThumbnailOf(loader, c.path);
        ASSERT_TRUE(thumbnail) << c.name;
        EXPECT_TRUE(thumbnail->isNull()) << c.name;
        // Remembered: no second read.
        const std::optional<QImage> again = loader.Request(c.path);
        ASSERT_TRUE(again) << c.name;
        EXPECT_TRUE(again->isNull()) << c.name;
    }
}

TEST(ThumbnailLoader, AFifoWithAPicturesNameNeitherBlocksNorGivesAPicture) {
    TempDir dir;
    ThumbnailLoader loader;
    const Fifo fifo(dir / "x.png");
    {
        // The request itself never touches the file: opened, the FIFO would hold
        // it until the guard came as a writer.
        HangGuard guard(std::chrono::seconds(10), [&] { fifo.LetReadersGo(); });
        EXPECT_FALSE(loader.Request(fifo.Path()));
        guard.Dismiss();
        EXPECT_FALSE(guard.Fired()) << "the request waited for a writer";
    }
    const std::optional<QImage> thumbnail = ThumbnailOf(loader, fifo.Path());
    ASSERT_TRUE(thumbnail);  // the worker did not wait for a writer either
    EXPECT_TRUE(thumbnail->isNull());
}

TEST(ThumbnailLoader, EveryRequestIsAnsweredAndOnlyTheRecentOnesAreKept) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 80; ++i) {
        paths.push_back(Save(dir, std::to_string(i) + ".png", Picture(8, 8)));
    }
    ThumbnailLoader loader;
    // More at once than are queued: the oldest drop out, and must still be
    // answered when asked for again.
    for (const std::string& path : paths) {
        EXPECT_FALSE(loader.Request(path));
    }
    for (const std::string& path : paths) {
        const std::optional<QImage> thumbnail = ThumbnailOf(loader, path);
        ASSERT_TRUE(thumbnail) << path;
        EXPECT_EQ(thumbnail->size(), QSize(8, 8)) << path;
    }
    EXPECT_TRUE(loader.Request(paths.back()));
    EXPECT_FALSE(loader.Request(paths.front()));  // long since let go
}

TEST(ThumbnailLoader, DestroyedWhileReadingFromASlowShareItReturnsPromptly) {
    TempDir dir;
    // Pictures of noise, which no encoder can make small: each decode takes
    // many of the share's slow reads.
    std::vector<std::string> names;
    for (quint32 i = 0; i < 4; ++i) {
        QImage noise(3000, 2000, QImage::Format_RGB32);
        QRandomGenerator random(i + 1);
        for (int y = 0; y < noise.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
            random.fillRange(line, noise.width());
        }
        names.push_back("noise" + std::to_string(i) + ".jpg");
        const std::string path = dir / ("source/" + names.back());
        std::filesystem::create_directories(dir / "source");
        ASSERT_TRUE(noise.save(QString::fromStdString(path), "JPEG", 95));
    }
    const pairsift::test::SlowShare share(dir / "source", dir / "share", 150);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    auto loader = std::make_unique<ThumbnailLoader>();
    {
        // The share answers nothing while the requests are made: a request that
        // looked at a file would wait until the guard let the share answer again.
        ASSERT_TRUE(share.SetDelays("600000"));
        HangGuard guard(std::chrono::seconds(10), [&] { share.SetDelays("150"); });
        for (const std::string& name : names) {
            EXPECT_FALSE(loader->Request(dir / ("share/" + name)));
        }
        guard.Dismiss();
        EXPECT_FALSE(guard.Fired()) << "a request looked at the share";
        ASSERT_TRUE(share.SetDelays("150"));
    }
    // Two decodes are in their files; each alone takes some 5 s here.
    const std::string below = std::filesystem::canonical(dir / "share").string() + "/";
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenFilesBelow(below) >= 2; }, 20000));
    // From now on each read takes a second: decodes read to their ends would take
    // minutes, and the guard lets the share answer again.
    ASSERT_TRUE(share.SetDelays("150,read=1000"));
    HangGuard guard(std::chrono::seconds(10), [&] { share.SetDelays("0"); });
    loader.reset();
    guard.Dismiss();
    EXPECT_FALSE(guard.Fired()) << "it waited for the decodes to end";
}

TEST(ThumbnailTip, TheTextShowsNoteAndPathAsTheyAre) {
    const QImage image = Picture(200, 100);
    const struct {
        QString note;
        std::string path;
    } cases[] = {
        {"", "/p/a<b>&\"c\".png"},
        {"", "/p/two  blanks.png"},
        {"", "/p/%1 %2.png"},
        {"첫 줄\n둘째 줄 <i>", "/p/x.png"},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromStdString(c.path);
        const QString above = c.note.isEmpty() ? QString() : c.note + QLatin1Char('\n');
        EXPECT_EQ(PlainText(ThumbnailTip::TipHtml(c.note, c.path, QImage())), above + path);
        QTextDocument withImage;
        withImage.setHtml(ThumbnailTip::TipHtml(c.note, c.path, image));
        EXPECT_EQ(withImage.toPlainText(),
                  above + QChar(QChar::ObjectReplacementCharacter) + QLatin1Char('\n') + path);
        // The picture is really there, not a broken link's placeholder.
        EXPECT_GT(withImage.size().height(), image.height()) << c.path;
    }
}

// Puts the mouse on a row and keeps it there until the tooltip is due.
void Hover(QTreeView& view, int row) {
    const QPoint pos = view.visualRect(view.model()->index(row, 0)).center();
    QHelpEvent event(QEvent::ToolTip, pos, view.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view.viewport(), &event);
}

TEST(ThumbnailTip, APictureRowShowsItsPathAtOnceAndItsThumbnailOnceMade) {
    TempDir dir;
    const std::vector<std::string> paths = {
        Save(dir, "a<b>&\"c\".png", Picture(600, 300)),
        dir.Write("notes.txt", "text"),
        Save(dir, "later.jpg", Picture(300, 300)),
    };
    const QString kept = QStringLiteral("남긴 이유");
    QStandardItemModel model;
    for (const std::string& path : paths) {
        model.appendRow(new QStandardItem(QString::fromStdString(path)));
    }
    model.item(0)->setToolTip(kept);
    model.item(1)->setToolTip(QStringLiteral("메모"));
    QTreeView view;
    view.setModel(&model);
    view.resize(800, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* tip = new ThumbnailTip(view, [&](int row) { return paths.at(row); });
    auto* loader = tip->findChild<ThumbnailLoader*>();
    ASSERT_NE(loader, nullptr);

    Hover(view, 0);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_FALSE(QToolTip::text().contains("<img"));  // not made yet: the text at once
    EXPECT_EQ(PlainText(QToolTip::text()), kept + "\n" + QString::fromStdString(paths[0]));
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::text().contains("<img"); }, 20000));
    const QString shown = QToolTip::text();
    EXPECT_LT(shown.indexOf(kept), shown.indexOf("<img"));
    EXPECT_LT(shown.indexOf("<img"), shown.indexOf("a&lt;b&gt;&amp;&quot;c&quot;.png"));

    // A row of another kind shows the model's tooltip and its whole path.
    Hover(view, 1);
    const QString textRowTip = QStringLiteral("메모\n") + QString::fromStdString(paths[1]);
    EXPECT_EQ(PlainText(QToolTip::text()), textRowTip);
    // Back on the picture, it shows at once.
    Hover(view, 0);
    EXPECT_TRUE(QToolTip::text().contains("<img"));

    // The mouse leaves a row before its picture is made: the picture must not
    // take the place of the tooltip of the row under the mouse.
    Hover(view, 2);
    Hover(view, 1);
    const std::optional<QImage> later = ThumbnailOf(*loader, paths[2]);
    ASSERT_TRUE(later && !later->isNull());
    EXPECT_EQ(PlainText(QToolTip::text()), textRowTip);
    QToolTip::hideText();
}

}  // namespace
