// SPDX-License-Identifier: MIT
// Installing as an app. Served by a web host, the page is a web app that
// plays with no network: its manifest and its icon, and a service worker
// that keeps its files (service-worker.js), all of them those of the
// page's own folder. The folder is known from a URL that ends in it or in
// its index.html; at any other URL (a folder's without its last slash,
// which a host may serve all the same) the page cannot tell its folder,
// and plays as a page. From a disk it is a page, and asks for none of them.

function folderOfPage() {
  if (location.protocol !== "https:" && location.protocol !== "http:") return null;
  const at = location.pathname;
  if (at.endsWith("/")) return new URL(at, location.origin).href;
  if (at.endsWith("/index.html")) return new URL(at.slice(0, -"index.html".length), location.origin).href;
  return null;
}

export function offerTheApp() {
  const folder = folderOfPage();
  if (!folder) return;
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = new URL("manifest.webmanifest", folder).href;
  document.head.append(manifest);
  document.querySelector('link[rel="icon"]').href = new URL("icon.svg", folder).href;
  navigator.serviceWorker?.register(new URL("service-worker.js", folder).href, { scope: folder }).catch(() => {
    // No worker (a host that is not secure, a browser that allows none):
    // the page plays all the same, while it has the network.
  });
}
