#pragma once
// Registers the wizard's photo, industry, bill information, city, signature
// and remark steps by class name, and the "wizard" walkthrough.
namespace wizard {
void registerLaterSteps();
} // namespace wizard
