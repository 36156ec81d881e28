/*
 * Builds the simulated photo library. groups() parses the library setting into groups of lazy
 * assets, each holding only an id, an album, an optional file path and a seed, and then adds one
 * album per folder under the documents' Album directory. thumbnail() and fullScreenImage() make
 * pictures only when called: they read the file when it is set and readable, and otherwise draw a
 * gradient picture from the seed. enumerateGroupsWithTypes runs groups() later on the event loop,
 * behind the photo-access check.
 */
#include "AssetsLibrary.h"
#include "Devices.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <atomic>

namespace pos {

namespace {
// Incremented on every thumbnail() call, whether the picture is read from a file or drawn.
std::atomic<int> g_thumbnails{0};

// Used when the setting is absent: four entries in the kind:name:photos[:videos] form, the first
// with 23 photos and 2 videos and one with no assets at all.
const char* kDefaultLibrary = "saved:相机胶卷:23:2;stream:我的照片流:1;album:空相册:0;album:门店:4";

// Any unrecognised kind word falls back to Album, just as "album" itself does.
int kindOf(const QString& word)
{
    if (word == QLatin1String("saved"))
        return AssetsGroup::SavedPhotos;
    if (word == QLatin1String("stream"))
        return AssetsGroup::PhotoStream;
    if (word == QLatin1String("event"))
        return AssetsGroup::Event;
    if (word == QLatin1String("faces"))
        return AssetsGroup::Faces;
    return AssetsGroup::Album;
}

// Gives the same picture for the same seed. The hue moves 47 degrees per seed, so seed 9 gives
// hues 63 and 123. The white pen grows with the width but is never thinner than 2 px, and a video
// gets a play triangle.
QImage drawn(int seed, QSize size, bool video)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    const QColor a = QColor::fromHsv((seed * 47) % 360, 120, 220);
    const QColor b = QColor::fromHsv((seed * 47 + 60) % 360, 160, 150);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.setPen(QPen(Qt::white, qMax(2, size.width() / 60)));
    p.setBrush(Qt::NoBrush);
    const int m = qMin(size.width(), size.height());
    p.drawEllipse(QPoint(size.width() / 3, size.height() / 3), m / 8, m / 8);
    p.drawLine(0, size.height() * 3 / 4, size.width(), size.height() * 2 / 3);
    if (video) {
        p.setBrush(Qt::white);
        const QPointF tri[3] = {{size.width() * 0.4, size.height() * 0.35}, {size.width() * 0.4, size.height() * 0.65},
                                {size.width() * 0.65, size.height() * 0.5}};
        p.drawPolygon(tri, 3);
    }
    return img;
}

// A null image passes through unscaled; any other image is fitted whole inside the box, keeping
// its aspect ratio.
QImage fitted(const QImage& source, QSize box)
{
    if (source.isNull())
        return source;
    return source.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
} // namespace

QImage Asset::thumbnail() const
{
    ++g_thumbnails;
    const QSize box(150, 150);
    // A saved file is cropped to a 150x150 square: it is scaled by expanding until its shorter
    // side is 150, then the top-left square is copied. An unreadable file falls back to a drawn
    // picture without the video mark.
    if (!m_file.isEmpty()) {
        QImage img(m_file);
        return img.isNull() ? drawn(m_seed, box, false)
                            : img.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, 150, 150);
    }
    return drawn(m_seed, box, m_type == Type::Video);
}

// Unlike the thumbnail, a saved file is fitted within 750x1334 without cropping; an unreadable
// file falls through to the drawn picture.
QImage Asset::fullScreenImage() const
{
    if (!m_file.isEmpty()) {
        QImage img(m_file);
        if (!img.isNull())
            return fitted(img, QSize(750, 1334));
    }
    // Drawn pictures alternate between upright and sideways shots.
    return drawn(m_seed, m_seed % 2 ? QSize(1000, 750) : QSize(750, 1000), m_type == Type::Video);
}

int Asset::thumbnailsMade() { return g_thumbnails.load(); }

// With the filter off, the stored list is returned as it is. With it on, a filtered copy is built
// on each call, so numberOfAssets and posterImage pay that cost too and see only photos.
QList<Asset> AssetsGroup::assets() const
{
    if (!m_photosOnly)
        return m_all;
    QList<Asset> out;
    for (const Asset& a : m_all)
        if (a.type() == Asset::Type::Photo)
            out << a;
    return out;
}

int AssetsGroup::numberOfAssets() const { return int(assets().size()); }

// The poster is the last asset's thumbnail, so it adds to the thumbnail count. An empty group, or
// one holding only videos under the filter, gives a null image.
QImage AssetsGroup::posterImage() const
{
    const QList<Asset> all = assets();
    return all.isEmpty() ? QImage() : all.last().thumbnail();
}

// Rebuilds every group from the setting on each call. The seed counter runs across all entries,
// including those of other kinds, so each asset keeps the same seed, and so the same picture,
// whichever kind is asked for.
QList<AssetsGroup> AssetsLibrary::groups(int type)
{
    QList<AssetsGroup> out;
    const QString albums = Settings::shared().string(QStringLiteral("device/photoLibrary"), QString::fromUtf8(kDefaultLibrary));
    int seed = 0;
    for (const QString& entry : albums.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        // An entry with fewer than three fields is skipped without using up any seeds.
        if (parts.size() < 3)
            continue;
        AssetsGroup g;
        g.m_type = kindOf(parts.at(0).trimmed());
        g.m_name = parts.at(1).trimmed();
        // Counts are clamped to 0..5000; a field that is not a number reads as 0.
        const int photos = qBound(0, parts.at(2).toInt(), 5000);
        const int videos = parts.size() > 3 ? qBound(0, parts.at(3).toInt(), 5000) : 0;
        // Example: 23 photos and 2 videos give 25 places. Places 1 and 4 are videos, since i % 3
        // == 1 and i < 6; all others are photos.
        for (int i = 0; i < photos + videos; ++i) {
            Asset a;
            // Videos sit among the photos, every third place from the second on.
            const bool video = i < 3 * videos && i % 3 == 1;
            a.m_type = video ? Asset::Type::Video : Asset::Type::Photo;
            a.m_album = g.m_name;
            // The identifier is the entry name and the index, so it stays the same only while the
            // entry's counts and order are unchanged.
            a.m_id = QStringLiteral("%1/%2").arg(g.m_name).arg(i);
            a.m_seed = ++seed;
            g.m_all << a;
        }
        // Groups of other kinds are still built, so that their seeds are used up, and are then
        // dropped.
        if (g.m_type == type)
            out << g;
    }
    if (type == AssetsGroup::Album) {
        // The app's own albums, oldest picture first.
        QDir root(Settings::shared().documentsDir() + QStringLiteral("/Album"));
        // Each folder becomes an album, even an empty one. PhotoAlbum::images lists the newest
        // file first, so reversing the list puts the newest last, which makes it the poster.
        for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            AssetsGroup g;
            g.m_type = AssetsGroup::Album;
            g.m_name = name;
            QStringList files = PhotoAlbum::images(name);
            std::reverse(files.begin(), files.end());
            for (int i = 0; i < files.size(); ++i) {
                Asset a;
                a.m_album = name;
                // File assets keep the default Photo type and are identified by album and file
                // name.
                a.m_id = QStringLiteral("%1/%2").arg(name, QFileInfo(files.at(i)).fileName());
                a.m_file = files.at(i);
                a.m_seed = ++seed;
                g.m_all << a;
            }
            out << g;
        }
    }
    return out;
}

void AssetsLibrary::enumerateGroupsWithTypes(int type, std::function<void(std::optional<AssetsGroup>)> group,
                                             std::function<void()> failure)
{
    // Deferred with a zero timer, so no callback runs inside the caller. The authorization is
    // checked when the timer fires, not at call time. Without a group callback nothing is
    // delivered, not even the end marker.
    QTimer::singleShot(0, qApp, [type, group = std::move(group), failure = std::move(failure)] {
        if (PhotoAlbum::authorizationStatus() != PhotoAlbum::Authorization::Authorized) {
            if (failure)
                failure();
            return;
        }
        if (!group)
            return;
        for (const AssetsGroup& g : groups(type))
            group(g);
        // The end marker is sent even when no group of the kind exists.
        group(std::nullopt);
    });
}

} // namespace pos
