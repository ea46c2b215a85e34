/*
 * Program entry point, where JUCE creates and runs StowportApplication as the application.
 */
#include "app/StowportApplication.h"

START_JUCE_APPLICATION(StowportApplication)
