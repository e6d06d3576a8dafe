# Sourced by scripts/build and scripts/test: the job count of the build and of the test
# runs, from `-j N` (or `-jN`, `--jobs N`) among the arguments, else KQ_JOBS, else the
# machine's processor count. Leaves the other arguments in `args`.
jobs=${KQ_JOBS:-$(nproc)}
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j|--jobs) [ $# -ge 2 ] || { echo "$0: -j needs a job count" >&2; exit 2; }
               jobs=$2; shift 2 ;;
    -j*)       jobs=${1#-j}; shift ;;
    --jobs=*)  jobs=${1#--jobs=}; shift ;;
    *)         args+=("$1"); shift ;;
  esac
done
case "$jobs" in
  ''|*[!0-9]*|0) echo "$0: the job count must be a whole number above 0, not '$jobs'" >&2; exit 2 ;;
esac
export KQ_JOBS=$jobs
