#pragma once
// The "wizard" walkthrough: the face-sign wizard from its start screen to
// "注册成功" against the simulated peers. Nothing in the running app opens the
// wizard; the walkthrough makes its start screen the root of its own window.
namespace wizard {
void registerWalkthrough();
} // namespace wizard
