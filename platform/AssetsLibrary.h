#pragma once
// The phone's photo library as albums of assets, in place of the platform's
// asset library. The albums are simulated from the setting
// "device/photoLibrary" ("kind:name:photos[:videos]" entries joined by ";",
// kind one of saved, stream, album, event, faces), followed by the app's own
// albums that PhotoAlbum writes. Images are drawn (or read) only when asked
// for, so a large album costs nothing until its pictures are shown.
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace pos {

class Asset {
public:
    enum class Type { Photo, Video };
    Type type() const { return m_type; }
    // Stable across enumerations: the album's name and the asset's place in it.
    QString identifier() const { return m_id; }
    QString albumName() const { return m_album; }
    // A small square picture (drawn on each call).
    QImage thumbnail() const;
    // The picture at the screen's size (drawn or read on each call).
    QImage fullScreenImage() const;

    // How many thumbnails were made in this process (tests check lazy loading).
    static int thumbnailsMade();

private:
    friend class AssetsLibrary;
    Type m_type = Type::Photo;
    QString m_id;
    QString m_album;
    QString m_file; // a saved picture; empty for a drawn one
    int m_seed = 0;
};

class AssetsGroup {
public:
    // The platform's group kinds, as numbers.
    enum Type { Album = 2, Event = 4, Faces = 8, SavedPhotos = 16, PhotoStream = 32 };
    QString name() const { return m_name; }
    int type() const { return m_type; }
    // Only photos from now on (the platform's "all photos" filter).
    void setPhotosOnly(bool only) { m_photosOnly = only; }
    int numberOfAssets() const;
    QList<Asset> assets() const;
    QImage posterImage() const;

private:
    friend class AssetsLibrary;
    QString m_name;
    int m_type = Album;
    bool m_photosOnly = false;
    QList<Asset> m_all;
};

class AssetsLibrary {
public:
    // For each group of the kind, later on the main thread, `group` once with
    // the group, then once with nothing (the end of the kind). Without access
    // to the photos (PhotoAlbum::authorizationStatus) `failure` instead.
    static void enumerateGroupsWithTypes(int type, std::function<void(std::optional<AssetsGroup>)> group,
                                         std::function<void()> failure);
    // Every group of the kind now (tests and the enumeration).
    static QList<AssetsGroup> groups(int type);
};

} // namespace pos
