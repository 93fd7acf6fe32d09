/*
 * Builds the one shared table of report windows on first use.
 */
#include "shell/shared_reports.h"

SharedReportWindows& shared_report_windows() {
  static SharedReportWindows table;
  return table;
}
