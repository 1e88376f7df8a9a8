// SPDX-License-Identifier: MIT
// Installing as an app. Served by a web host, the page is a web app that
// plays with no network: its manifest and its icon, and a service worker
// that keeps its files (service-worker.js), all of them those of the
// page's own folder. The folder is known from a URL that ends in it or in
// its index.html; at any other URL (a folder's without its last slash,
// which a host may serve all the same) the page cannot tell its folder,
// and plays as a page. From a disk it is a page, and asks for none of them.
import { offlineNote } from "./parts.js";

function folderOfPage() {
  if (location.protocol !== "https:" && location.protocol !== "http:") return null;
  const at = location.pathname;
  if (at.endsWith("/")) return new URL(at, location.origin).href;
  if (at.endsWith("/index.html")) return new URL(at.slice(0, -"index.html".length), location.origin).href;
  return null;
}

// The worker of a release, by a URL of its own, which a static host serves
// as it serves the worker's file.
const workerOf = (folder, release) => `${new URL("service-worker.js", folder).href}?release=${encodeURIComponent(release)}`;

// The release that the host serves now, as its release.json names it.
async function releaseOnHost(folder) {
  const response = await fetch(new URL("release.json", folder).href, { cache: "no-store" });
  if (!response.ok) return null;
  const { release } = await response.json();
  return typeof release === "string" ? release : null;
}

// Where the page cannot be kept to play with no network, it says so: the
// player would otherwise learn it only with the network gone.
const notKept =
  "This page cannot be kept here to play with no network: this browser or this web host did not let it keep its " +
  "files. It plays while the network is there.";
function sayNotKept() {
  offlineNote.textContent = notKept;
  offlineNote.hidden = false;
}

// Says so once the worker's install has failed and no worker is in charge.
function watchInstall(registration) {
  const worker = registration.installing ?? registration.waiting;
  if (registration.active || !worker) return;
  worker.addEventListener("statechange", () => {
    if (worker.state === "redundant" && !registration.active) sayNotKept();
  });
}

// A failure here leaves the page a page that plays while it has the
// network: no worker (a host that is not secure, a browser that allows
// none), or no look at the host (the network gone).
export async function offerTheApp() {
  const folder = folderOfPage();
  if (!folder) return;
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = new URL("manifest.webmanifest", folder).href;
  document.head.append(manifest);
  document.querySelector('link[rel="icon"]').href = new URL("icon.svg", folder).href;
  if (!navigator.serviceWorker) {
    sayNotKept();
    return;
  }
  const ownRelease = document.querySelector('meta[name="tolvane-words-release"]').content;
  const served = navigator.serviceWorker.controller !== null;
  let registration;
  try {
    registration = await navigator.serviceWorker.register(workerOf(folder, ownRelease), { scope: folder });
  } catch {
    sayNotKept();
    return;
  }
  watchInstall(registration);
  try {
    // A page that a worker served looks at once for a new release, and
    // registers its worker, which installs it: left to itself, Chromium
    // looks a second after a load is over, and a load before then puts
    // its look off again, so that a player who reloads often would never
    // get one. A worker registered by a URL of its own is a new one.
    const release = served ? await releaseOnHost(folder) : null;
    if (release && release !== ownRelease) {
      await navigator.serviceWorker.register(workerOf(folder, release), { scope: folder });
    }
  } catch {
    // the network gone: the page plays on
  }
}
