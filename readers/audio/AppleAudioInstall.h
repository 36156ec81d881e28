#pragma once
// Puts the audio-jack stack behind the transport facade (types 0 and 1).
// Nothing in the app calls it: the app's readers are Bluetooth LE only.
void installAudioTransport();
