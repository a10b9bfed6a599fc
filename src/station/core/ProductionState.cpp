/*
 * Starts with both list references on Ablage 1 and numbers the stacks 0 and 1.
 */
#include "ProductionState.h"

ProductionState::ProductionState(int maxErrors)
    : intakeList(&stackList1),
      printList(&stackList1),
      maxMisreads(static_cast<unsigned>(maxErrors))
{
    stackList1.SetStackIndex(0);
    stackList2.SetStackIndex(1);
}
