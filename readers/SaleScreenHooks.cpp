/*
 * Holds the installed sale-screen hooks in file-local pointers. These start at do-nothing
 * instances, so each getter always returns a usable reference.
 */
#include "SaleScreenHooks.h"

namespace {
SwiperAlertDelegate g_noAlerts;
SwiperPinPad g_noPinPad;
SwiperAmountScreen g_noAmountScreen;
SwiperAlertDelegate* g_alerts = &g_noAlerts;
SwiperPinPad* g_pinPad = &g_noPinPad;
SwiperAmountScreen* g_amountScreen = &g_noAmountScreen;
} // namespace

SwiperAlertDelegate& SaleScreenHooks::alertDelegate() { return *g_alerts; }
// Null puts the do-nothing default back instead of storing null; the same holds for the two
// setters below.
void SaleScreenHooks::setAlertDelegate(SwiperAlertDelegate* d) { g_alerts = d ? d : &g_noAlerts; }
SwiperPinPad& SaleScreenHooks::pinPad() { return *g_pinPad; }
void SaleScreenHooks::setPinPad(SwiperPinPad* p) { g_pinPad = p ? p : &g_noPinPad; }
SwiperAmountScreen& SaleScreenHooks::amountScreen() { return *g_amountScreen; }
void SaleScreenHooks::setAmountScreen(SwiperAmountScreen* s) { g_amountScreen = s ? s : &g_noAmountScreen; }
