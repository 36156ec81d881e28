#pragma once
// Console logging of the reader layer ("pos.readers"). Card numbers are masked
// with pos::maskPan; PINs, PIN blocks, keys and track data never go here.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcReaders)
