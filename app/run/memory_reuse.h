#pragma once
// How a program that converts drawing after drawing keeps its memory.

namespace vx::app {

// Memory freed by one drawing stays with the process for the next (up to 64 MiB per allocation
// arena), instead of going back to the system and being faulted in again, page by page, by the
// next drawing: in a batch of small drawings that was a third of the time. Call once at start.
void KeepFreedMemoryForNextDrawing();

}  // namespace vx::app
