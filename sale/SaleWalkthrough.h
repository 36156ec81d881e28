#pragma once
namespace sale {
// The walkthrough "sale": one whole sale, from the login to the SMS receipt.
void registerSaleWalkthrough();
}
