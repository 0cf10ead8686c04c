#include "reports.h"

std::string FailureReport(FailedStep step, const std::string& path, const std::string& reason,
                          Language language) {
  if (language == Language::German) {
    switch (step) {
      case FailedStep::MakeFolder:
        return "Der Ordner " + path + " kann nicht angelegt werden: " + reason;
      case FailedStep::CreateLock:
        return "Die Sperrdatei " + path + " kann nicht angelegt werden: " + reason;
      case FailedStep::RemoveLock:
        return "Die Sperrdatei " + path + " kann nicht entfernt werden: " + reason;
    }
  }
  switch (step) {
    case FailedStep::MakeFolder:
      return "cannot create folder " + path + ": " + reason;
    case FailedStep::CreateLock:
      return "cannot create lock file " + path + ": " + reason;
    case FailedStep::RemoveLock:
      return "cannot remove lock file " + path + ": " + reason;
  }
  return reason;
}
