#pragma once
namespace records {
// Registers the back-office screens with ScreenRegistry and the walkthrough "backoffice".
void registerRecords();
} // namespace records
