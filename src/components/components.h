#pragma once
// The model types other code uses.
#include "components/models.h"
#include "components/models_classroom.h"
#include "components/models_media.h"
#include "components/models_table.h"
#include "components/models_text.h"
#include "components/models_timer.h"
