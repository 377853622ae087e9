// The class library's stand-in in one include: components, controls, forms,
// dialogs, file pickers, graphics and the run-time functions.
#pragma once

#include "sysutils.hpp"
#include "variants.hpp"
#include "classes.hpp"
#include "graphics.hpp"
#include "controls.hpp"
#include "stdctrls.hpp"
#include "extctrls.hpp"
#include "checklst.hpp"
#include "comctrls.hpp"
#include "forms.hpp"
#include "dialogs.hpp"
#include "filectrl.hpp"
