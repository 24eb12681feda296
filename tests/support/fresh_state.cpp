/*
 * Returns the state of every module called below to its starting point, clears any atomic-write
 * fault a test set, and marks no program end as pending, so that no test sees what an earlier one
 * changed.
 */
#include "support/fresh_state.h"

#include "acquisition/state.h"
#include "analysis/state.h"
#include "foundation/state.h"
#include "maintenance/state.h"
#include "platform/atomic_file.h"
#include "platform/program_end.h"
#include "portfolio/state.h"
#include "printing/state.h"
#include "screening/state.h"
#include "ui/state.h"
#include "views/state.h"

void ResetAllState() {
    ResetAcquisitionState();
    ResetPortfolioState();
    ResetPrintingState();
    ResetMaintenanceState();
    ResetScreeningState();
    ResetViewsState();
    ResetUiState();
    ResetAnalysisState();
    ResetFoundationState();
    ClearAtomicWriteFault();
    SetProgramEndPending(false);
}
