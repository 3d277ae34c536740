// Root::LogEntry is declared with the log it belongs to; generated code finds each class under its own name.
#pragma once

#include "API/Root/log/Log.h"
