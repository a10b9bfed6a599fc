#pragma once
// Where the settings file lives, and loading and saving CSettings and InkJetParams through
// the SettingsStore, walking SettingsTable. Each call re-reads the file first, so keys an
// administrator edits by hand while the station runs are seen, and commits once at the end.
// The results are the store's error texts (empty: fine); a station carries on with the
// values in memory either way.
#include <QString>

class CSettings;
struct InkJetParams;
class SettingsStore;

// `commandLinePath` (from --config), else TESSANO_CONFIG, else $XDG_CONFIG_HOME/Qorm/Tessano.ini.
QString settingsFilePath(const QString& commandLinePath = {});
// $XDG_STATE_HOME (~/.local/state) and $XDG_DATA_HOME (~/.local/share).
QString stateHome();
QString dataHome();

// Start-up: the main sections (a missing key takes its default and is written back; the
// "TessanoID" default is the AppNr just loaded), then the InkJetParams defaults, the
// "InkJet" section and the station's machine number.
QString LoadSettings(CSettings& settings, InkJetParams& inkjet, SettingsStore& store);
// The same values as LoadSettings, but the file stays as it is: what start-up would write
// back stays in the store's memory. For showing the effective settings.
QString ReadSettings(CSettings& settings, InkJetParams& inkjet, SettingsStore& store);
// The main sections. The label-printer keys and the hand-kept sections are written only
// when missing. A plain-text password is written as a hash, which the field then holds.
QString SaveSettings(CSettings& settings, SettingsStore& store);
// The "InkJet" section.
QString SaveInkjetSettings(const InkJetParams& inkjet, SettingsStore& store);
// Sections "Serial" and "Components", written as they are in memory: the administrator
// chose them in the form (otherwise they are only written when missing).
QString SaveDeviceChoices(CSettings& settings, SettingsStore& store);
