#pragma once
#include "QtPch.h"
#include "TestPch.h"
