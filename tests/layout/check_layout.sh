#!/usr/bin/env bash
# Checks the direction of dependencies between the source folders:
#   host -> ui/workspace, ui/entry, booking -> ui/elements -> store -> domain
# that store/ and domain/ neither include a widget header, in any spelling, nor link Qt Widgets,
# and that the shared kit (ui/elements) includes no store operation header (store/*ops.h, the
# screen aggregates): its widgets take their loads from the screens. Prints every violation as
# "file:line: why" and exits 1 when there is one.
#
# usage: check_layout.sh SOURCE_ROOT QTWIDGETS_INCLUDE_DIR
set -uo pipefail
root=$(cd "$1" && pwd)
widgets_dir=$2
if [ ! -d "$widgets_dir" ]; then
  echo "no QtWidgets include folder at $widgets_dir" >&2
  exit 2
fi

# Every header Qt Widgets installs, by its file name: <QLabel>, <qlabel.h>, <QtWidgets/QLabel>...
declare -A widget_header=()
while IFS= read -r name; do
  widget_header[$name]=1
done < <(ls "$widgets_dir")
widget_header[QtWidgets]=1

failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

# The path from the root of an included file, or empty for one outside the tree (Qt, the
# standard library, system headers). Quoted includes are looked up next to the file first, then
# from the root, as the compiler does with the root on the include path.
path_of() {
  local file=$1 target=$2 quoted=$3 resolved
  local dir=${file%/*}
  if [[ $target == *../* || $target == ./* ]]; then
    resolved=$(realpath -m "$dir/$target")
  elif [ "$quoted" = 1 ] && [ -e "$dir/$target" ]; then
    resolved=$dir/$target
  else
    resolved=$root/$target
  fi
  local rest=${resolved#"$root"/}
  [ "$rest" = "$resolved" ] || echo "$rest"
}

# The top folder (module) of a root-relative path: ui/<folder> inside the interface.
module_of() {
  local rest=$1
  if [[ $rest == ui/*/* ]]; then
    rest=${rest#ui/}
    echo "ui/${rest%%/*}"
  elif [[ $rest == */* ]]; then
    echo "${rest%%/*}"
  fi
}

# check_folder FOLDER NO_WIDGETS NO_STORE_OPERATIONS MODULE...: the modules that files of the
# folder may not include.
check_folder() {
  local folder=$1 no_widgets=$2 no_operations=$3
  shift 3
  local file
  [ -d "$root/$folder" ] || return 0
  while IFS= read -r file; do
    local n=0 line
    while IFS= read -r line || [ -n "$line" ]; do
      n=$((n + 1))
      [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\<\"])([^\>\"]+)[\>\"] ]] || continue
      local quoted=0 target=${BASH_REMATCH[2]}
      [ "${BASH_REMATCH[1]}" = '"' ] && quoted=1
      local where=${file#"$root"/}:$n
      if [ "$no_widgets" = 1 ]; then
        local base=${target##*/}
        if [ -n "${widget_header[$base]:-}" ] || [[ $target == QtWidgets/* ]]; then
          fail "$where: $folder includes the widget header $target"
        fi
      fi
      # An include without a folder in it names a file beside this one or outside the tree.
      [[ $target == */* ]] || continue
      local path module forbidden
      path=$(path_of "$file" "$target" "$quoted")
      [ -n "$path" ] || continue
      if [ "$no_operations" = 1 ] && [[ $path == store/*ops.h || $path == store/aggregates.h ]]; then
        fail "$where: $folder may not call store operations ($target): take the load from the screen"
      fi
      module=$(module_of "$path")
      [ -n "$module" ] || continue
      for forbidden in "$@"; do
        [ "$module" = "$forbidden" ] && fail "$where: $folder may not include $forbidden ($target)"
      done
    done < "$file"
  done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) | sort)
}

check_folder domain 1 0 store ui/elements ui/entry ui/workspace booking host services tour testsupport
check_folder store 1 0 ui/elements ui/entry ui/workspace booking host services tour testsupport
check_folder ui/elements 0 1 ui/entry ui/workspace booking host services tour testsupport
check_folder ui/entry 0 0 host tour testsupport
check_folder ui/workspace 0 0 host tour testsupport
check_folder booking 0 0 host tour testsupport

# Linking: the build files of store/ and domain/ never name Qt Widgets (comments aside).
for folder in store domain; do
  while IFS= read -r file; do
    while IFS=: read -r n text; do
      code=${text%%#*}
      [[ $code =~ Widgets ]] && fail "${file#"$root"/}:$n: $folder links Qt Widgets"
    done < <(grep -n 'Widgets' "$file")
  done < <(find "$root/$folder" -name CMakeLists.txt -o -name '*.cmake' | sort)
done

if [ "$failures" -gt 0 ]; then
  echo "$failures dependency rule violation(s)" >&2
  exit 1
fi
echo "layout holds"
