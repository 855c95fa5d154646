// The whole simulated player: its session, player model, services, media
// library, Preferences dialog, open-file dialog and codes.
#pragma once
#include "codes.h"
#include "filedialog.h"
#include "helpers.h"
#include "host.h"
