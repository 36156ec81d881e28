/*
 * Picks the audio-jack driver and its per-phone parameters, and forwards the transport calls to
 * that driver. getAudioConfig first tries a plist cache file and accepts it only when it holds
 * exactly the five parameters, each in range, plus the driver entry. Otherwise it parses the
 * driver's built-in table for this phone, writes the cache and keeps the result. The choice lives
 * in one mutex-guarded State shared by the static calls, and each forwarding call does nothing
 * until initAudio has set the driver name. A successful load holds for the life of the process, or
 * until resetForTest.
 */
#include "AppleAudioManager.h"

#include "AppleAudioDriver.h"
#include "UIDeviceHardware.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <mutex>

namespace {

const QString kDriverKey = QStringLiteral("AudioDriver");
const QString kDriverName = QStringLiteral("AppleAudioDriver");

const QStringList& parameterNames()
{
    static const QStringList names{QStringLiteral("ResponseDelay"), QStringLiteral("ResponsePreLength"),
        QStringLiteral("PreLength"), QStringLiteral("ChannelAmplitude"), QStringLiteral("AbsZeroValue")};
    return names;
}

// Ranges a parameter may take; the cache is outside input once written.
bool inRange(const QString& key, const QString& text)
{
    bool ok = false;
    // Non-numeric or missing text fails the check.
    const int v = text.toInt(&ok);
    if (!ok)
        return false;
    if (key == QLatin1String("ChannelAmplitude"))
        return v >= 1 && v <= 32767;
    if (key == QLatin1String("AbsZeroValue"))
        return v >= 0 && v <= 32767;
    if (key == QLatin1String("PreLength"))
        return v >= 1 && v <= 1000;
    // ResponseDelay and ResponsePreLength get the range of the two bytes configPram sends them in.
    return v >= 0 && v <= 65535;
}

// The choice shared by all static calls; folder is set only through setCacheFolder.
struct State {
    std::mutex m;
    QString driver;
    AppleAudioManager::Config config;
    bool cacheLoaded = false;
    QString folder;
};
State& state()
{
    static State s;
    return s;
}

AppleAudioManager::Config readCache(const QString& path)
{
    QFile f(path);
    // An unreadable file yields an empty map, which getAudioConfig treats as having no cache.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    AppleAudioManager::Config out;
    QXmlStreamReader xml(&f);
    QString key;
    // Pairs each key element with the next string element; a string with no key before it is
    // skipped, and a repeated key keeps its last value.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("key")) {
            key = xml.readElementText();
        } else if (xml.name() == QLatin1String("string") && !key.isEmpty()) {
            out.insert(key, xml.readElementText());
            key.clear();
        }
    }
    // A valid cache has exactly six entries, the five parameters and the driver key, and that key
    // must name this driver.
    if (xml.hasError() || out.size() != parameterNames().size() + 1 || out.value(kDriverKey) != kDriverName)
        return {};
    for (const QString& name : parameterNames()) {
        if (!inRange(name, out.value(name)))
            return {};
    }
    return out;
}

bool writeCache(const QString& path, const AppleAudioManager::Config& config)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any old cache in place.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter w(&f);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    w.writeStartElement(QStringLiteral("plist"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("dict"));
    // QMap iterates in key order, so the entries are written sorted by name.
    for (auto it = config.cbegin(); it != config.cend(); ++it) {
        w.writeTextElement(QStringLiteral("key"), it.key());
        w.writeTextElement(QStringLiteral("string"), it.value());
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return f.commit();
}

} // namespace

QString AppleAudioManager::getAAMVersion()
{
    return QStringLiteral("V1.00.00.%1").arg(QStringLiteral("R4964"));
}

AppleAudioManager* AppleAudioManager::getAudioManagerInstance()
{
    // Created once and never freed; the constructor is private, so this is the only instance.
    static AppleAudioManager* instance = new AppleAudioManager;
    return instance;
}

void AppleAudioManager::setCacheFolder(const QString& folder)
{
    std::lock_guard l(state().m);
    state().folder = folder;
}

QString AppleAudioManager::cachePath()
{
    QString folder;
    {
        std::lock_guard l(state().m);
        folder = state().folder;
    }
    // An empty folder means the app's standard cache location.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return QDir(folder).filePath(QStringLiteral("AudioConfig.plist"));
}

void AppleAudioManager::resetForTest()
{
    std::lock_guard l(state().m);
    state().driver.clear();
    state().config.clear();
    state().cacheLoaded = false;
}

QString AppleAudioManager::driverClass()
{
    std::lock_guard l(state().m);
    return state().driver;
}

AppleAudioManager::Config AppleAudioManager::configuration()
{
    std::lock_guard l(state().m);
    return state().config;
}

void AppleAudioManager::parseXML(const QString& text)
{
    // The table's rows: a model name followed by its five parameters. The
    // first row naming this phone, or "Default", supplies the values.
    QXmlStreamReader xml(text);
    // Only the flags are reset here; keyArray and valueArray accumulate, so getAudioConfig clears
    // them before each parse.
    findComparedDevice = false;
    findComparedElement = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters: {
            const QString chars = xml.text().toString();
            // The model name is the mobile element's leading text, so a match on the platform or
            // Default is armed before that row's parameter elements are read.
            if (chars == platform || chars == QLatin1String("Default"))
                findComparedDevice = true;
            if (findComparedDevice && findComparedElement)
                valueArray.append(chars);
            break;
        }
        case QXmlStreamReader::StartElement:
            if (findComparedDevice && parameterNames().contains(xml.name().toString())) {
                keyArray.append(xml.name().toString());
                findComparedElement = true;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (findComparedDevice) {
                if (parameterNames().contains(xml.name().toString()))
                    findComparedElement = false;
                else if (xml.name() == QLatin1String("mobile"))
                    return;
            }
            break;
        default:
            break;
        }
    }
}

bool AppleAudioManager::getAudioConfig()
{
    // The path is read before taking the state lock because cachePath takes the same non-recursive
    // mutex.
    const QString path = cachePath();
    {
        std::lock_guard l(state().m);
        if (state().cacheLoaded)
            return true;
    }
    if (QFile::exists(path)) {
        const Config cached = readCache(path);
        if (!cached.isEmpty()) {
            std::lock_guard l(state().m);
            state().config = cached;
            state().driver = cached.value(kDriverKey);
            state().cacheLoaded = true;
            return true;
        }
        // A damaged or foreign cache: the built-in table decides and rewrites it.
    }
    platform = UIDeviceHardware::platformString();
    keyArray.clear();
    valueArray.clear();
    parseXML(AppleAudioDriver::getMobileConfig());
    // A matched row lacking any of the five parameters leaves the driver unset, and initAudio then
    // does nothing.
    if (keyArray.size() != 5 || valueArray.size() != 5)
        return false;
    Config config;
    for (int i = 0; i < 5; ++i)
        config.insert(keyArray.at(i), valueArray.at(i));
    config.insert(kDriverKey, kDriverName);
    // The table values are kept whether or not the cache is saved.
    writeCache(path, config);
    std::lock_guard l(state().m);
    state().config = config;
    state().driver = kDriverName;
    state().cacheLoaded = true;
    return true;
}

void AppleAudioManager::initAudio()
{
    if (!getAudioManagerInstance()->getAudioConfig())
        return;
    // initAudioDriver receives the whole map, driver entry included.
    if (driverClass() == kDriverName)
        AppleAudioDriver::initAudioDriver(configuration());
}

bool AppleAudioManager::connectDevice()
{
    return driverClass() == kDriverName && AppleAudioDriver::checkDevice();
}

int AppleAudioManager::disConnectDevice()
{
    if (driverClass() == kDriverName)
        AppleAudioDriver::deviceOut();
    return 0;
}

int AppleAudioManager::transCommand(const uint8_t* cmd, int cmdLen, uint8_t* resBuf, int resCap)
{
    // Reports 0 bytes while no driver is chosen.
    if (driverClass() != kDriverName)
        return 0;
    return AppleAudioDriver::transCommand(cmd, cmdLen, resBuf, resCap);
}

void AppleAudioManager::transCommandStop()
{
    if (driverClass() == kDriverName)
        AppleAudioDriver::transCommandStop();
}
