#pragma once

#include <memory>

class CreateInterface;

// Keeps create-interface jobs that their wizard let go of while they still
// talk to the server: a cancelled job until the reply to its create has come
// (so it deletes the interface that arrives), a finished wizard's job until
// its properties are written. Jobs live at most as long as the application.
namespace JobKeeper
{
//! Keeps the job while it is busy; a job that is not is let go of at once.
void keep(std::shared_ptr<CreateInterface> job);
//! Jobs kept at the moment.
int count();
}
