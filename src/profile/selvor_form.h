// The profile dialog.
#pragma once

#include "esri_com/esriframework_tlb.h"

// Creates the profile dialog without owner, hands it the application (which
// may be empty), shows it modally and frees it when it has closed.
void show_profile_dialog(Esriframework_tlb::IApplication* app);
