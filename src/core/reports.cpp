#include "reports.h"

namespace {

// What comes before the path and between it and the system's reason.
struct Wording {
  const char* before;
  const char* after;
};

// By step (FailedStep's order), in English and in German.
constexpr Wording kEnglish[] = {{"cannot create folder ", ": "},
                                {"cannot create lock file ", ": "},
                                {"cannot remove lock file ", ": "}};
constexpr Wording kGerman[] = {{"Der Ordner ", " kann nicht angelegt werden: "},
                               {"Die Sperrdatei ", " kann nicht angelegt werden: "},
                               {"Die Sperrdatei ", " kann nicht entfernt werden: "}};

}  // namespace

std::string FailureReport(FailedStep step, const std::string& path, const std::string& reason,
                          Language language) {
  const Wording& wording =
      (language == Language::German ? kGerman : kEnglish)[static_cast<int>(step)];
  return wording.before + path + wording.after + reason;
}
