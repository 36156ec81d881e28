/*
 * Turns pos-sim's settings into a single "config" control sent to the simulated reader. The config
 * holds a card the reader presents by itself, plus either a PIN the reader enters itself or a
 * product number.
 */
#include "DemoCard.h"
#include "ReaderPeripheral.h"

#include <QJsonObject>
#include <QSettings>

namespace sim {

void applyDemoCard(ReaderPeripheral& reader, const QSettings& settings)
{
    const QString kind = settings.value(QStringLiteral("sim/autoCard"), QStringLiteral("none")).toString();
    // Any other value, including the "none" default or a misspelling, leaves the reader's
    // configuration untouched.
    if (kind != QLatin1String("stripe") && kind != QLatin1String("chip"))
        return;
    // The same delay is used for the card and for the PIN.
    const double delay = settings.value(QStringLiteral("sim/autoDelay"), 2.0).toDouble();
    QJsonObject card{{QStringLiteral("kind"), kind},
                     {QStringLiteral("pan"), kDemoPan},
                     {QStringLiteral("track2"), kDemoPan + QStringLiteral("=27122010000012345")},
                     {QStringLiteral("expiry"), QStringLiteral("2712")},
                     {QStringLiteral("delay"), delay}};
    // Only a chip card gets a card sequence number and IC data.
    if (kind == QLatin1String("chip")) {
        card.insert(QStringLiteral("cardSeq"), QStringLiteral("01"));
        card.insert(QStringLiteral("icData"), QStringLiteral("9F2608AABBCCDDEEFF00119F2701809F3602000A"));
    }
    QJsonObject config{{QStringLiteral("autoCard"), card}};
    // "phone" sends productNumber instead of autoPin. Any other value sends the PIN with the
    // delay.
    if (settings.value(QStringLiteral("sim/autoPin"), QStringLiteral("keypad")).toString() == QLatin1String("phone"))
        config.insert(QStringLiteral("productNumber"), QStringLiteral("QDM-M35-63250"));
    else
        config.insert(QStringLiteral("autoPin"),
                      QJsonObject{{QStringLiteral("pin"), kDemoPin}, {QStringLiteral("delay"), delay}});
    reader.control(QStringLiteral("config"), config);
}

} // namespace sim
