/*
 * Defines the logging category that the engine's header declares.
 */
#include "TransactionLog.h"

Q_LOGGING_CATEGORY(lcTransaction, "pos.transaction")
