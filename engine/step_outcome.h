// What kind of step a unit makes, as the move check or the combat code found
// it: the eight flags that carrying out the step acts on.
#pragma once

struct StepOutcome {
  bool with_overflight = false;  // the other party of a load is the overflight unit on the target
  bool mover_boards = false;     // the mover becomes cargo; otherwise it takes the other unit on board
  bool transfer = false;         // a load between the mover and a unit on the target takes place
  bool enters = false;           // the mover moves onto the target
  bool ends_airborne = false;    // an air unit ends at overflight level
  bool scan_in_place = false;    // the mover stays, but its owner scans from the target
  bool lands_other = false;      // the overflight unit on the target goes to ground level
  bool ends_raised = false;      // a ground unit ends at overflight level
};
