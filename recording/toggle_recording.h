#pragma once
#include "app/globals.h"

namespace recording {

extern const char kIdleCaption[];       // "开始录制GIF(F2)"
extern const char kRecordingCaption[];  // "停止录制GIF(F2)"
extern const char kRecordingTitle[];    // "录制中..."
extern const char kIdleTitle[];         // "GIF录制工具"
extern const char kComment[];           // the comment every recording carries

// Whether a recording is running: the record button says so.
bool IsRecording(const app::Globals& g);
// Starts a recording when idle, stops and saves it when recording.
void ToggleRecording(app::Globals& g);
// Asks for a file name and saves the last recording there.
void SaveAs(app::Globals& g);

// Stops the recording, saying why, once its file can no longer be written
// (a full disk, a lost drive); what was recorded is then saved from memory.
void StopIfRecordingFileLost(app::Globals& g);

// Runs a ToggleRecording that arrived while a tick or a stop was busy.
void RunDeferredToggle(app::Globals& g);

}  // namespace recording
