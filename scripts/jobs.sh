# Sourced by the scripts: the one setting of parallel jobs. JOBS (default: every core) is what
# every script builds, tests and analyses with; a preset that sets its own limit in
# CMakePresets.json (a build preset's "jobs", a test preset's "execution" "jobs": the Windows
# tests run at most 4 at a time under Wine) caps it for that preset.
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS is \"$jobs\", not a number of jobs" >&2
  exit 2
fi

# preset_jobs build|test PRESET: $jobs, or the preset's own limit when that is lower.
preset_jobs() {
  local kind=buildPresets limit
  [ "$1" = test ] && kind=testPresets
  limit=$(cmake -DKIND="$kind" -DNAME="$2" -P "$(dirname "${BASH_SOURCE[0]}")/preset-jobs.cmake")
  if [ -n "$limit" ] && [ "$limit" -lt "$jobs" ]; then
    echo "$limit"
  else
    echo "$jobs"
  fi
}
