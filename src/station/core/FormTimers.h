#pragma once
// The main form's numbered timers.
namespace formtimer {
inline constexpr int Clock = 1;          // 1000 ms, repeating
inline constexpr int PreviewEnd = 3;     // end of a last-pallet preview
inline constexpr int InkjetResend = 43;  // retry of a refused inkjet transfer
inline constexpr int M600Init = 45;      // delayed M600 initialisation
inline constexpr int BatchEdit = 46;     // end of batch-number editing
inline constexpr int PopUp = 48;         // closes the pop-up of ShowMessage
inline constexpr int DbReconnect = 50;   // next try to reach a lost database
inline constexpr int PalletForward = 51; // next hand-over of the waiting pallets

inline constexpr int ClockMs = 1000;
} // namespace formtimer
