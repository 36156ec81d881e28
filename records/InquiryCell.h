#pragma once
// The row of a record query: date, amount, paid-out amount, fee and status.
#include "InquiryRecord.h"

class QWidget;

namespace records {
// The cell of a row for the query kind (the status text comes from the kind's column).
QWidget* makeRecordCell(const InquiryRecord& record, int dependency, int width);
} // namespace records
