#pragma once

/** Phases of a download that the application reports to the main window. */
enum DownloadStatus : int
{
    Started = 0,
    InProgress = 1,
    Ended = 2
};
