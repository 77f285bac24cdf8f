# Writes the page's service worker (WORKER, a template) to OUTPUT with its version: the first 16 hex digits of a
# SHA-256 over the files it keeps (KEPT_FILES), so that the version changes whenever one of them does.
# Usage: cmake -DKEPT_FILES=a;b -DWORKER=template -DOUTPUT=file -P write_offline_worker.cmake
set(hashes "")
foreach(kept_file IN LISTS KEPT_FILES)
  file(SHA256 ${kept_file} file_hash)
  string(APPEND hashes ${file_hash})
endforeach()
string(SHA256 build_hash "${hashes}")
string(SUBSTRING ${build_hash} 0 16 DAZZLE_PAGE_VERSION)
configure_file(${WORKER} ${OUTPUT} @ONLY)
