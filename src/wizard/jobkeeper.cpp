/*
 * Keeps shared pointers to busy jobs in one holder that is created on first use and owned by the
 * application object. A 50 ms timer drops the jobs that are done and stops once none are left.
 */
#include "wizard/jobkeeper.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "protocol/createinterface.hpp"

namespace
{
// A job tells nobody when its last reply came: the holder looks now and then.
class Holder : public QObject
{
public:
  static constexpr int interval = 50;

  explicit Holder(QObject* parent)
    : QObject(parent)
  {
    connect(&m_timer, &QTimer::timeout, this, &Holder::sweep);
  }

  void add(std::shared_ptr<CreateInterface> job)
  {
    m_jobs.push_back(std::move(job));
    if(!m_timer.isActive())
      m_timer.start(interval);
  }

  int count() const { return static_cast<int>(m_jobs.size()); }

private:
  void sweep()
  {
    // Dropping the pointer may destroy the job, so only jobs that are no longer busy go.
    std::erase_if(m_jobs, [](const std::shared_ptr<CreateInterface>& job) { return !job->busy(); });
    if(m_jobs.empty())
      m_timer.stop();
  }

  std::vector<std::shared_ptr<CreateInterface>> m_jobs;
  QTimer m_timer;
};

// Turns null when the application deletes the holder, so count() then gives 0 instead of reading a
// dead object.
QPointer<Holder> holder;
}

namespace JobKeeper
{
void keep(std::shared_ptr<CreateInterface> job)
{
  // Without an application object there is no parent for the holder, so the job is let go of here.
  if(!job || !job->busy() || !QCoreApplication::instance())
    return;
  if(!holder)
    holder = new Holder(QCoreApplication::instance());
  holder->add(std::move(job));
}

int count()
{
  return holder ? holder->count() : 0;
}
}
